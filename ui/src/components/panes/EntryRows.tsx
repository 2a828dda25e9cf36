// The drawn rows of a pane's list: one entry per row, or a row of grid tiles.
import type { VirtualItem } from "@tanstack/react-virtual";

import type { FileEntry, PaneId } from "../../bridge/types";
import { useAppStore } from "../../store";
import type { ViewMode } from "../../store/paneModel";
import { relativeFolder, tagsOf } from "./entryRules";
import type { EntryHandlers, SizeFacts } from "./entryHandlers";
import { EntryRow } from "./EntryRow";
import { GridTile } from "./GridTile";
import type { ItemCounts } from "./useFolderItemCounts";

interface EntryRowsProps {
  pane: PaneId;
  rows: VirtualItem[];
  entries: FileEntry[];
  mode: ViewMode;
  columns: number;
  /** The secondary columns that the list's width leaves room for (details and compact). */
  shownColumns: { modified: boolean; type: boolean; size: boolean };
  folder: string;
  filterText: string;
  counts: ItemCounts;
  largest: number;
  dropTarget: string | null;
  handlers: EntryHandlers;
}

export function EntryRows(props: EntryRowsProps) {
  const { pane, rows, entries, mode, columns, handlers } = props;
  const selectedPaths = useAppStore((s) => s.panes[pane].selectedPaths);
  const folderSizes = useAppStore((s) => s.panes[pane].folderSizes);
  const scanning = useAppStore((s) => s.panes[pane].folderScanId !== null && !s.panes[pane].folderScanDone);
  const fileTags = useAppStore((s) => s.fileTags);
  const selected = new Set(selectedPaths);
  const deep = props.filterText.trim().length >= 2;

  const factsOf = (entry: FileEntry): SizeFacts => ({
    scanned: entry.is_dir ? folderSizes[entry.path.toLowerCase()] : undefined,
    count: entry.is_dir ? props.counts[entry.path] : undefined,
    scanning,
    largest: props.largest,
  });
  const common = (entry: FileEntry, index: number) => ({
    entry,
    index,
    selected: selected.has(entry.path),
    dropTarget: props.dropTarget === entry.path,
    tags: tagsOf(fileTags, entry.path),
    facts: factsOf(entry),
    handlers,
  });

  if (mode !== "grid") {
    return rows.map((row) => {
      const entry = entries[row.index];
      return (
        <EntryRow
          key={entry.path}
          {...common(entry, row.index)}
          compact={mode === "compact"}
          relative={deep ? relativeFolder(entry.path, props.folder) : null}
          showModified={props.shownColumns.modified}
          showType={props.shownColumns.type}
          showSize={props.shownColumns.size}
          top={row.start}
          height={row.size}
        />
      );
    });
  }
  return rows.map((row) => {
    const first = row.index * columns;
    const tiles = entries.slice(first, first + columns);
    return (
      <div
        key={row.key}
        role="row"
        className="absolute inset-x-0 flex gap-[5.25px] py-[2.6px]"
        style={{ top: row.start, height: row.size }}
      >
        {tiles.map((entry, offset) => (
          <GridTile key={entry.path} {...common(entry, first + offset)} />
        ))}
        {Array.from({ length: columns - tiles.length }, (_, gap) => (
          <div key={`gap-${gap}`} className="min-w-0 flex-1 border border-transparent p-[5.25px]" />
        ))}
      </div>
    );
  });
}
