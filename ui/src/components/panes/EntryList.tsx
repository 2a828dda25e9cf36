// The rows of a pane, virtualised so that only the visible ones are drawn.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useRef } from "react";

import type { FileEntry, PaneId } from "../../bridge/types";
import { useAppStore } from "../../store";
import { EntryRow } from "./EntryRow";

const kRowHeight = 28;

export function EntryList({ pane, entries }: { pane: PaneId; entries: FileEntry[] }) {
  const scroller = useRef<HTMLDivElement>(null);
  const selected = useAppStore((s) => s.panes[pane].selectedPaths);
  const handleRowSelect = useAppStore((s) => s.handleRowSelect);
  const navigate = useAppStore((s) => s.navigate);
  const openQuickLookEntry = useAppStore((s) => s.openQuickLookEntry);
  const virtualizer = useVirtualizer({
    count: entries.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => kRowHeight,
    overscan: 12,
    // Without layout (first paint) still draw a screenful.
    initialRect: { width: 800, height: 600 },
  });

  const handleSelect = useCallback(
    (index: number, entry: FileEntry, event: React.MouseEvent) =>
      handleRowSelect(pane, index, entry, entries, { shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey }),
    [handleRowSelect, pane, entries],
  );
  const handleOpen = useCallback(
    (entry: FileEntry) => (entry.is_dir ? void navigate(pane, entry.path) : openQuickLookEntry(entry)),
    [navigate, openQuickLookEntry, pane],
  );

  const chosen = new Set(selected);
  return (
    <div ref={scroller} className="min-h-0 flex-1 overflow-auto" data-testid={`entries-${pane}`}>
      <div className="relative" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((row) => {
          const entry = entries[row.index];
          return (
            <EntryRow
              key={entry.path}
              entry={entry}
              index={row.index}
              selected={chosen.has(entry.path)}
              top={row.start}
              height={row.size}
              onSelect={handleSelect}
              onOpen={handleOpen}
            />
          );
        })}
      </div>
    </div>
  );
}
