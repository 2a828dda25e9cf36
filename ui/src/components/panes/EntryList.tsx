// The entries of a pane over a virtualised list of fixed-height rows: only
// the rows in view and a view's height of rows above and below exist in the page.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useEffect, useMemo, useRef, useState, type DragEvent, type MouseEvent } from "react";

import type { FileEntry, PaneId } from "../../bridge/types";
import { useAppStore } from "../../store";
import type { ViewMode } from "../../store/paneModel";
import { isSelectionBarShown, kSelectionBarListClearance } from "../chrome/SelectionBar";
import { dropOnPane, gridColumns, kRowHeights, measuredSize, overscanRows, secondaryColumns } from "./entryRules";
import { EntryRows } from "./EntryRows";
import { useEntryHandlers } from "./useEntryHandlers";
import { useFolderItemCounts } from "./useFolderItemCounts";

interface EntryListProps {
  pane: PaneId;
  entries: FileEntry[];
  mode: ViewMode;
  folder: string;
  filterText: string;
  /** The list's content width, measured by the pane through `measure`. */
  width: number;
  measure: (element: HTMLElement | null) => void;
}

export function EntryList({ pane, entries, mode, folder, filterText, width, measure }: EntryListProps) {
  const scroller = useRef<HTMLDivElement | null>(null);
  const holdScroller = useCallback(
    (element: HTMLDivElement | null) => {
      scroller.current = element;
      measure(element);
    },
    [measure],
  );
  const listed = useAppStore((s) => s.panes[pane].entries);
  const folderSizes = useAppStore((s) => s.panes[pane].folderSizes);
  const focusedIndex = useAppStore((s) => s.panes[pane].focusedIndex);
  const showHidden = useAppStore((s) => s.showHidden);
  const barShown = useAppStore(isSelectionBarShown);
  const [paneDrop, setPaneDrop] = useState(false);
  const { handlers, dropTarget, clearDropTarget } = useEntryHandlers(pane, entries);

  const columns = mode === "grid" ? gridColumns(width) : 1;
  const rowHeight = kRowHeights[mode];
  // While the selection bar floats over the list, a row scrolled into view
  // stops above it, and the last rows can scroll out from under it.
  const barClearance = barShown ? kSelectionBarListClearance : 0;
  const virtualizer = useVirtualizer({
    count: Math.ceil(entries.length / columns),
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan: overscanRows(window.innerHeight, rowHeight),
    initialRect: { width: 800, height: 600 },
    paddingEnd: barClearance,
    scrollPaddingEnd: barClearance,
  });
  useEffect(() => {
    virtualizer.measure();
  }, [virtualizer, rowHeight, columns]);
  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 0;
  }, [folder, filterText]);
  // The focus is scrolled into view when it moves to another entry; a fresh
  // listing of the same folder that keeps the focused entry leaves the list
  // where the user scrolled it.
  const focusedPath = entries[focusedIndex]?.path;
  useEffect(() => {
    if (focusedPath !== undefined) virtualizer.scrollToIndex(Math.floor(focusedIndex / columns));
  }, [virtualizer, focusedPath, columns]);

  const rows = virtualizer.getVirtualItems();
  const drawn = rows.flatMap((row) => entries.slice(row.index * columns, (row.index + 1) * columns));
  const counts = useFolderItemCounts(
    drawn.filter((entry) => entry.is_dir).map((entry) => entry.path),
    showHidden,
    listed,
  );
  const largest = useMemo(
    () => entries.reduce((most, entry) => Math.max(most, measuredSize(entry, folderSizes)), 0),
    [entries, folderSizes],
  );

  const isBlank = (event: MouseEvent) => (event.target as HTMLElement).dataset.blank === "1";
  const handleClick = (event: MouseEvent) => isBlank(event) && useAppStore.getState().clearSelection(pane);
  const handleContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    const store = useAppStore.getState();
    store.setActivePane(pane);
    store.setContextMenu({ x: event.clientX, y: event.clientY, paneId: pane, entry: null });
  };
  const handleDragOver = (event: DragEvent) => {
    const drag = useAppStore.getState().internalDragPaths;
    if (!drag || drag.sourcePane === pane) return;
    event.preventDefault();
    setPaneDrop(true);
  };
  const handleDrop = (event: DragEvent) => {
    event.preventDefault();
    setPaneDrop(false);
    clearDropTarget();
    const store = useAppStore.getState();
    if (!store.internalDragPaths) return;
    const transfer = dropOnPane(store.internalDragPaths, pane, folder, event.ctrlKey || event.metaKey);
    store.setInternalDragPaths(null);
    if (transfer) void store.enqueueTransfer(transfer.kind, transfer.sources, transfer.destination);
  };

  return (
    <div
      ref={holdScroller}
      className={`min-h-0 flex-1 overflow-auto px-[5.25px] ${paneDrop ? "ring-2 ring-[#8fa7c4] ring-inset" : ""}`}
      data-testid={`entries-${pane}`}
      data-view={mode}
      data-blank="1"
      onClick={handleClick}
      onContextMenu={handleContextMenu}
      onDragOver={handleDragOver}
      onDragLeave={() => setPaneDrop(false)}
      onDrop={handleDrop}
    >
      <div className="relative" style={{ height: virtualizer.getTotalSize() }} data-blank="1">
        <EntryRows
          pane={pane}
          rows={rows}
          entries={entries}
          mode={mode}
          columns={columns}
          shownColumns={secondaryColumns(width)}
          folder={folder}
          filterText={filterText}
          counts={counts}
          largest={largest}
          dropTarget={dropTarget}
          handlers={handlers}
        />
      </div>
    </div>
  );
}
