// The index's state on the filter bar's second row, with "Actualizar" and one
// button per drive to index it whole at its right; the buttons drop below the
// text when both do not fit on one row.
import { Database, Loader2, RefreshCw } from "lucide-react";

import type { IndexStatus } from "../../bridge/types";
import { formatCount, formatRelativeTime } from "../../lib/format";
import { driveLetter, globalIndexRoots } from "../../lib/indexRoots";
import { useAppStore } from "../../store";
import { startIndex } from "./hitActions";

export function indexSummary(status: IndexStatus): string {
  const engine = status.engine === "ntfs-mft" ? "NTFS MFT" : "RAM";
  const cache = status.from_cache === true ? " · Caché" : "";
  const when = status.last_indexed_ms ? ` · ${formatRelativeTime(status.last_indexed_ms)}` : "";
  return `${formatCount(status.indexed_count)} indexados (${engine}${cache}${when})`;
}

const kButton =
  "btn-tactile flex h-[24px] shrink-0 items-center gap-1 rounded-[6px] border border-[var(--border-strong)] px-2 text-[11.5px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] disabled:opacity-45";

export function IndexLine() {
  const status = useAppStore((s) => s.indexStatus);
  const info = useAppStore((s) => s.systemInfo);
  const indexing = status?.indexing ?? false;
  return (
    <div className="flex min-h-[28px] min-w-0 flex-wrap items-center gap-x-3 gap-y-1" data-testid="search-index-line">
      <span className="flex min-w-0 items-center gap-1.5">
        {indexing ? (
          <Loader2 size={13} className="shrink-0 animate-spin text-[var(--accent)]" />
        ) : (
          <Database size={13} className="shrink-0 text-[var(--text-muted)]" />
        )}
        {status && (
          <span className="truncate text-[11.5px] text-[var(--text-muted)]" title={indexSummary(status)}>
            {indexSummary(status)}
          </span>
        )}
      </span>
      <span className="ml-auto flex flex-wrap items-center justify-end gap-1.5">
        <button
          type="button"
          className={kButton}
          title="Actualizar índice global ahora"
          disabled={indexing}
          onClick={() => startIndex(globalIndexRoots(info))}
        >
          <RefreshCw size={11} />
          Actualizar
        </button>
        {(info?.drives ?? []).map((drive) => {
          const letter = driveLetter(drive.path);
          return (
            <button
              key={drive.path}
              type="button"
              className={kButton}
              title={`Indexar unidad ${letter} completa`}
              disabled={indexing}
              onClick={() => startIndex([drive.path])}
            >
              {letter}
            </button>
          );
        })}
      </span>
    </div>
  );
}
