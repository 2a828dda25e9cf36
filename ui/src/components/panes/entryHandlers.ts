// What a row or tile reports to its list: pointer and drag events on one entry.
import type { DragEvent, MouseEvent } from "react";

import type { FileEntry, FolderItemCount } from "../../bridge/types";
import type { FolderSizeEntry } from "../../store/paneModel";

export interface EntryHandlers {
  onSelect: (index: number, entry: FileEntry, event: MouseEvent) => void;
  onOpen: (entry: FileEntry) => void;
  onQuickLook: (entry: FileEntry) => void;
  onContextMenu: (index: number, entry: FileEntry, event: MouseEvent) => void;
  onDragStart: (entry: FileEntry, event: DragEvent) => void;
  onFolderDragOver: (entry: FileEntry, event: DragEvent) => void;
  onFolderDragLeave: (entry: FileEntry) => void;
  onFolderDrop: (entry: FileEntry, event: DragEvent) => void;
}

/** What is known about the size of one entry when it is drawn. */
export interface SizeFacts {
  scanned: FolderSizeEntry | undefined;
  count: FolderItemCount | null | undefined;
  scanning: boolean;
  largest: number;
}

/** The event props every row and tile carries. */
export function entryEvents(entry: FileEntry, index: number, handlers: EntryHandlers) {
  return {
    draggable: true,
    onClick: (event: MouseEvent) => handlers.onSelect(index, entry, event),
    onDoubleClick: () => handlers.onOpen(entry),
    onContextMenu: (event: MouseEvent) => handlers.onContextMenu(index, entry, event),
    onDragStart: (event: DragEvent) => handlers.onDragStart(entry, event),
    ...(entry.is_dir
      ? {
          onDragOver: (event: DragEvent) => handlers.onFolderDragOver(entry, event),
          onDragLeave: () => handlers.onFolderDragLeave(entry),
          onDrop: (event: DragEvent) => handlers.onFolderDrop(entry, event),
        }
      : {}),
  };
}

/** Row and tile look, first match wins: drop target, selected, hover. */
export function entryLook(dropTarget: boolean, selected: boolean): string {
  if (dropTarget) return "border-[var(--accent)] bg-[var(--accent-soft)]";
  if (selected) return "border-[var(--surface-selected-border)] bg-[var(--surface-selected)]";
  return "border-transparent hover:bg-[var(--surface-hover)]";
}
