// The pointer and drag handlers of one pane's rows and tiles. They read the
// newest values through a ref, so rows can stay memoised across renders.
import { useMemo, useRef, useState } from "react";

import { api } from "../../bridge/api";
import type { FileEntry, PaneId } from "../../bridge/types";
import { isCloudPath, isPhonePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { draggedPaths, dropOnFolder, openFailureText } from "./entryRules";
import type { EntryHandlers } from "./entryHandlers";

/** Opens an entry: a folder in this pane, a remote entry in Quick Look, a local file with its program. */
export function openEntry(pane: PaneId, entry: FileEntry): void {
  const store = useAppStore.getState();
  if (entry.is_dir) {
    void store.navigate(pane, entry.path);
    return;
  }
  if (isCloudPath(entry.path) || isPhonePath(entry.path)) {
    store.openQuickLookEntry(entry);
    return;
  }
  const { name, path, size, modified_ms, extension, category } = entry;
  store.recordRecentUsed({ name, path, is_dir: false, size, modified_ms, extension, category });
  api.openEntry(path).catch((error) => store.pushToast(openFailureText(name, error), "error"));
}

export function useEntryHandlers(pane: PaneId, visible: FileEntry[]) {
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const latest = useRef(visible);
  latest.current = visible;

  const handlers = useMemo<EntryHandlers>(() => {
    const store = () => useAppStore.getState();
    return {
      onSelect: (index, entry, event) =>
        store().handleRowSelect(pane, index, entry, latest.current, {
          shift: event.shiftKey,
          ctrl: event.ctrlKey || event.metaKey,
        }),
      onOpen: (entry) => openEntry(pane, entry),
      onQuickLook: (entry) => store().openQuickLookEntry(entry),
      onContextMenu: (index, entry, event) => {
        event.preventDefault();
        event.stopPropagation();
        if (!store().panes[pane].selectedPaths.includes(entry.path)) store().setSelection(pane, [entry.path], index);
        store().setContextMenu({ x: event.clientX, y: event.clientY, paneId: pane, entry });
      },
      onDragStart: (entry, event) => {
        const paths = draggedPaths(entry, store().panes[pane].selectedPaths);
        store().setInternalDragPaths({ paths, sourcePane: pane });
        event.dataTransfer.effectAllowed = "copyMove";
        event.dataTransfer.setData("text/plain", paths.join("\n"));
      },
      onFolderDragOver: (entry, event) => {
        if (!store().internalDragPaths) return;
        event.preventDefault();
        event.stopPropagation();
        setDropTarget(entry.path);
      },
      onFolderDragLeave: (entry) => setDropTarget((current) => (current === entry.path ? null : current)),
      onFolderDrop: (entry, event) => {
        event.preventDefault();
        event.stopPropagation();
        setDropTarget(null);
        const drag = store().internalDragPaths;
        if (!drag) return;
        const transfer = dropOnFolder(drag, entry.path, event.ctrlKey || event.metaKey);
        store().setInternalDragPaths(null);
        if (transfer) void store().enqueueTransfer(transfer.kind, transfer.sources, transfer.destination);
      },
    };
  }, [pane]);

  return { handlers, dropTarget, clearDropTarget: () => setDropTarget(null) };
}
