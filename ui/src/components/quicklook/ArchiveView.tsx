// The members of a ZIP archive, with "Extraer aquí" into a folder beside it.
import { useVirtualizer } from "@tanstack/react-virtual";
import { Folder } from "lucide-react";
import { useRef } from "react";

import type { ArchiveEntry } from "../../bridge/types";
import { formatBytes } from "../../lib/format";

const kRowHeight = 30;

interface ArchiveViewProps {
  entries: ArchiveEntry[];
  onExtract: (() => void) | null;
}

export function ArchiveView({ entries, onExtract }: ArchiveViewProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: entries.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => kRowHeight,
    overscan: 10,
  });
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex shrink-0 items-center justify-between border-b border-[var(--border-subtle)] px-4 py-2 text-[12.5px]">
        <span>{entries.length} elementos dentro del ZIP</span>
        {onExtract && (
          <button type="button" className="btn-tactile rounded-md bg-[var(--accent)] px-3 py-1 text-[12px] text-white hover:bg-[var(--accent-hover)]" onClick={onExtract}>
            Extraer aquí
          </button>
        )}
      </div>
      <div ref={scroller} className="min-h-0 flex-1 overflow-auto">
        <div className="relative" style={{ height: rows.getTotalSize() }}>
          {rows.getVirtualItems().map((row) => {
            const member = entries[row.index];
            return (
              <div
                key={row.index}
                data-testid="archive-member"
                className="absolute top-0 left-0 flex w-full items-center gap-2 px-4 text-[12.5px]"
                style={{ height: kRowHeight, transform: `translateY(${row.start}px)` }}
              >
                {member.is_dir && <Folder size={14} className="shrink-0 text-[var(--text-muted)]" />}
                <span className="min-w-0 flex-1 truncate">{member.name}</span>
                <span className="shrink-0 text-[11.5px] text-[var(--text-muted)]">
                  {member.is_dir ? "Carpeta" : `${formatBytes(member.size)} → ${formatBytes(member.compressed_size)}`}
                </span>
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
