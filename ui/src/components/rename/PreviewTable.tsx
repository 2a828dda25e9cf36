// The right column of the bulk rename dialog: one row per preview row, over a
// virtualised list (a rename may cover thousands of files). A row with an
// error text is taller by one line, so every row's height is known beforehand;
// a new answer lays the rows out again even when its length is the same, as
// its error lines may sit elsewhere.
// The table renders again only for a new answer, not for each keystroke in the
// rule fields that waits for one.
import { useVirtualizer } from "@tanstack/react-virtual";
import { ArrowRight } from "lucide-react";
import { memo, useCallback, useRef } from "react";

import type { BulkRenamePreviewRow } from "../../bridge/types";

const kRowHeight = 30;
const kErrorLine = 16;

function newNameColour(row: BulkRenamePreviewRow): string {
  if (row.conflict || row.error) return "font-semibold text-[var(--danger)]";
  if (row.changed) return "font-semibold text-[var(--success)]";
  return "text-[var(--text-muted)]";
}

function PreviewRow({ row }: { row: BulkRenamePreviewRow }) {
  return (
    <div data-testid="rename-row" data-blocked={row.conflict || Boolean(row.error)} className="px-3 text-[12.5px]">
      <div className="flex h-[30px] items-center gap-2">
        <span className="min-w-0 flex-1 truncate" title={row.original_name}>
          {row.original_name}
        </span>
        <ArrowRight size={12} className="shrink-0 text-[var(--text-muted)]" />
        <span className={`min-w-0 flex-1 truncate ${newNameColour(row)}`} title={row.new_name} data-testid="rename-new-name">
          {row.new_name}
        </span>
      </div>
      {row.error && (
        <div className="-mt-1.5 flex gap-2 text-[11px] text-[var(--danger)]">
          <span className="flex-1" />
          <span className="w-3 shrink-0" />
          <span className="min-w-0 flex-1 truncate" title={row.error}>
            {row.error}
          </span>
        </div>
      )}
    </div>
  );
}

function PreviewTableView({ rows }: { rows: BulkRenamePreviewRow[] }) {
  const scroller = useRef<HTMLDivElement>(null);
  // The list keeps its row positions until its count or key function changes.
  const rowKey = useCallback((index: number) => index, [rows]);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getItemKey: rowKey,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => kRowHeight + (rows[index].error ? kErrorLine : 0),
    overscan: 10,
    initialRect: { width: 500, height: 500 },
  });
  return (
    <div className="flex min-h-0 flex-1 flex-col overflow-hidden rounded-[10px] border border-[var(--border-subtle)] bg-[var(--surface-card)]">
      <div className="flex shrink-0 gap-2 border-b border-[var(--border-subtle)] px-3 py-2 text-[11.5px] font-semibold text-[var(--text-muted)]">
        <span className="flex-1">Nombre actual</span>
        <span className="w-3" />
        <span className="flex-1">Vista previa en vivo</span>
      </div>
      <div ref={scroller} className="min-h-0 flex-1 overflow-auto" data-testid="rename-rows">
        <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => (
            <div key={item.key} className="absolute left-0 w-full" style={{ top: item.start, height: item.size }}>
              <PreviewRow row={rows[item.index]} />
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}

export const PreviewTable = memo(PreviewTableView);
