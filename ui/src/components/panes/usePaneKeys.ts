// Keys a pane handles while it holds the keyboard focus: arrows, Enter, Space
// and Ctrl+A. Chords with Alt belong to the window's shortcuts (Alt+Enter,
// Alt+arrows), never to the list.
import type { KeyboardEvent } from "react";

import type { FileEntry, PaneId } from "../../bridge/types";
import { useAppStore } from "../../store";
import { openEntry } from "./useEntryHandlers";

function visibleSelected(pane: PaneId, visible: FileEntry[]): FileEntry | undefined {
  const selected = useAppStore.getState().panes[pane].selectedPaths;
  if (selected.length !== 1) return undefined;
  return visible.find((entry) => entry.path === selected[0]);
}

export function usePaneKeys(pane: PaneId, visible: FileEntry[], step: number) {
  return (event: KeyboardEvent) => {
    const target = event.target as HTMLElement;
    if (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || event.altKey) return;
    const store = useAppStore.getState();
    const ctrl = event.ctrlKey || event.metaKey;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (visible.length === 0) return;
      const focused = store.panes[pane].focusedIndex;
      const moved = focused < 0 ? 0 : focused + (event.key === "ArrowDown" ? step : -step);
      const index = Math.max(0, Math.min(visible.length - 1, moved));
      store.handleRowSelect(pane, index, visible[index], visible, { ctrl: false, shift: event.shiftKey });
    } else if (event.key === "Enter") {
      const entry = visibleSelected(pane, visible);
      if (entry) openEntry(pane, entry);
    } else if (event.key === " ") {
      event.preventDefault();
      const entry = visibleSelected(pane, visible);
      if (entry && store.quickLookPath === entry.path) store.setQuickLookPath(null);
      else if (entry) store.openQuickLookEntry(entry);
    } else if (ctrl && event.key.toLowerCase() === "a") {
      event.preventDefault();
      store.setSelection(
        pane,
        visible.map((entry) => entry.path),
      );
    }
  };
}
