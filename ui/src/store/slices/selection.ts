// Selection in a pane, and the folder sizes measured behind a listing.
import type { StateCreator } from "zustand";

import { api } from "../../bridge/api";
import type { FileEntry, FolderSizeUpdate, PaneId } from "../../bridge/types";
import { isVirtualPath } from "../../lib/paths";
import { activeTab } from "../paneModel";
import { ignoreFailure, patchPane } from "../patch";
import type { AppState } from "../types";

// Updates of scans no pane knows yet. A small folder's scan can finish before
// the reply with its id reaches the page (events and replies travel apart),
// so its updates wait here until triggerFolderSizeScan stores the id.
const kEarlyScansKept = 8;
const earlyUpdates = new Map<string, FolderSizeUpdate[]>();

function keepEarlyUpdate(update: FolderSizeUpdate) {
  const kept = earlyUpdates.get(update.scan_id);
  if (kept) return void kept.push(update);
  if (earlyUpdates.size >= kEarlyScansKept) earlyUpdates.delete(earlyUpdates.keys().next().value!);
  earlyUpdates.set(update.scan_id, [update]);
}

function takeEarlyUpdates(scanId: string): FolderSizeUpdate[] {
  const kept = earlyUpdates.get(scanId) ?? [];
  earlyUpdates.delete(scanId);
  return kept;
}

export interface RowModifiers {
  shift: boolean;
  ctrl: boolean;
}

export interface SelectionSlice {
  setSelection: (pane: PaneId, paths: string[], focusIndex?: number) => void;
  selectAll: (pane: PaneId, entries: FileEntry[]) => void;
  clearSelection: (pane: PaneId) => void;
  handleRowSelect: (
    pane: PaneId,
    index: number,
    entry: FileEntry,
    visibleEntries: FileEntry[],
    modifiers: RowModifiers,
  ) => void;
  triggerFolderSizeScan: (pane: PaneId) => Promise<void>;
  applyFolderSizeUpdate: (update: FolderSizeUpdate) => void;
}

export const createSelectionSlice: StateCreator<AppState, [], [], SelectionSlice> = (set, get) => ({
  setSelection: (id, paths, focusIndex) =>
    set((s) => ({
      activePane: id,
      ...patchPane(s, id, {
        selectedPaths: paths,
        ...(focusIndex === undefined ? {} : { focusedIndex: focusIndex }),
      }),
    })),

  selectAll: (id, entries) => set((s) => patchPane(s, id, { selectedPaths: entries.map((e) => e.path) })),

  clearSelection: (id) => set((s) => patchPane(s, id, { selectedPaths: [], lastSelectedIndex: null })),

  handleRowSelect: (id, index, entry, visibleEntries, { shift, ctrl }) =>
    set((s) => {
      const pane = s.panes[id];
      const anchor = pane.lastSelectedIndex;
      let selectedPaths: string[];
      let lastSelectedIndex: number | null = index;
      if (shift && anchor !== null) {
        const range = visibleEntries
          .slice(Math.min(anchor, index), Math.max(anchor, index) + 1)
          .map((e) => e.path);
        selectedPaths = ctrl
          ? [...pane.selectedPaths, ...range.filter((p) => !pane.selectedPaths.includes(p))]
          : range;
        lastSelectedIndex = anchor;
      } else if (ctrl) {
        selectedPaths = pane.selectedPaths.includes(entry.path)
          ? pane.selectedPaths.filter((p) => p !== entry.path)
          : [...pane.selectedPaths, entry.path];
      } else {
        selectedPaths = [entry.path];
      }
      return { activePane: id, ...patchPane(s, id, { selectedPaths, lastSelectedIndex, focusedIndex: index }) };
    }),

  triggerFolderSizeScan: async (id) => {
    const pane = get().panes[id];
    const path = activeTab(pane).path;
    if (isVirtualPath(path)) return;
    if (pane.folderScanId) ignoreFailure(api.cancelFolderSizeScan(pane.folderScanId));
    try {
      const scanId = await api.calculateFolderSizes(path);
      set((s) => patchPane(s, id, { folderScanId: scanId, folderScanDone: false }));
      for (const update of takeEarlyUpdates(scanId)) get().applyFolderSizeUpdate(update);
    } catch {
      // The listing stays usable without folder sizes.
    }
  },

  applyFolderSizeUpdate: (update) => {
    const known = (["left", "right"] as const).some((id) => get().panes[id].folderScanId === update.scan_id);
    if (!known) return keepEarlyUpdate(update);
    set((s) => {
      let panes = s.panes;
      for (const id of ["left", "right"] as const) {
        const pane = panes[id];
        if (pane.folderScanId !== update.scan_id) continue;
        const folderSizes =
          update.path === ""
            ? pane.folderSizes
            : {
                ...pane.folderSizes,
                [update.path.toLowerCase()]: { size: update.size, files: update.file_count, dirs: update.dir_count },
              };
        panes = { ...panes, [id]: { ...pane, folderSizes, folderScanDone: pane.folderScanDone || update.done } };
      }
      return { panes };
    });
  },
});
