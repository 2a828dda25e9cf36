// Theme, panels, dialog requests, Quick Look and toasts.
import type { StateCreator } from "zustand";

import { api } from "../../bridge/api";
import type { ConflictStrategy, FileEntry, PaneId } from "../../bridge/types";
import { randomBase36 } from "../../lib/ids";
import { dropAllListings } from "../listingCache";
import { ignoreFailure, otherPane } from "../patch";
import type { Prefs } from "../prefs";
import type { AppState } from "../types";

export type ToastTone = "success" | "error" | "warning" | "info";

export interface Toast {
  id: string;
  message: string;
  tone: ToastTone;
}

export interface InputModalRequest {
  kind: string;
  paneId: PaneId;
  parentPath: string;
  targetPath?: string;
  selectedPaths?: string[];
  defaultValue: string;
}

export interface ConfirmDeleteRequest {
  paths: string[];
  permanent: boolean;
  paneId: PaneId;
}

export interface ContextMenuRequest {
  x: number;
  y: number;
  paneId: PaneId;
  entry: FileEntry | null;
}

export interface InternalDrag {
  paths: string[];
  sourcePane: PaneId;
}

export const kMaxToasts = 4;
export const kToastMs = 3600;

export interface UiSlice {
  dark: boolean;
  accent: string;
  backdrop: string;
  sidebarOpen: boolean;
  inspectorOpen: boolean;
  showHidden: boolean;
  autoFolderSizes: boolean;
  conflictStrategy: ConflictStrategy;
  favorites: unknown[];
  quickLookPath: string | null;
  quickLookEntry: FileEntry | null;
  commandPaletteOpen: boolean;
  searchModalOpen: boolean;
  operationsDrawerOpen: boolean;
  bulkRenamePaths: string[] | null;
  lastRenameBatchId: string | null;
  diskUsageRoot: string | null;
  duplicatesModalRoot: string | null;
  contextMenu: ContextMenuRequest | null;
  inputModal: InputModalRequest | null;
  confirmDelete: ConfirmDeleteRequest | null;
  toasts: Toast[];
  internalDragPaths: InternalDrag | null;

  setTheme: (dark: boolean) => void;
  setAccent: (accent: string) => void;
  setBackdrop: (backdrop: string) => void;
  toggleSidebar: () => void;
  toggleInspector: () => void;
  toggleHidden: () => void;
  toggleAutoFolderSizes: () => void;
  setConflictStrategy: (strategy: ConflictStrategy) => void;
  setQuickLookPath: (path: string | null) => void;
  openQuickLookEntry: (entry: FileEntry | null) => void;
  setCommandPaletteOpen: (open: boolean) => void;
  setSearchModalOpen: (open: boolean) => void;
  setOperationsDrawerOpen: (open: boolean) => void;
  setBulkRenamePaths: (paths: string[] | null) => void;
  setLastRenameBatchId: (id: string | null) => void;
  setDiskUsageRoot: (root: string | null) => void;
  setDuplicatesModalRoot: (root: string | null) => void;
  setContextMenu: (request: ContextMenuRequest | null) => void;
  setInputModal: (request: InputModalRequest | null) => void;
  setConfirmDelete: (request: ConfirmDeleteRequest | null) => void;
  setInternalDragPaths: (drag: InternalDrag | null) => void;
  pushToast: (message: string, tone?: ToastTone) => void;
  dismissToast: (id: string) => void;
}

export function applyThemeClass(dark: boolean): void {
  document.documentElement.classList.toggle("dark", dark);
}

export function applyAccent(accent: string): void {
  document.documentElement.setAttribute("data-accent", accent);
}

export const createUiSlice =
  (prefs: Prefs): StateCreator<AppState, [], [], UiSlice> =>
  (set, get) => ({
    dark: prefs.dark,
    accent: prefs.accent,
    backdrop: prefs.backdrop,
    sidebarOpen: prefs.sidebarOpen,
    inspectorOpen: prefs.inspectorOpen,
    showHidden: prefs.showHidden,
    autoFolderSizes: prefs.autoFolderSizesOptIn,
    conflictStrategy: prefs.conflictStrategy,
    favorites: prefs.favorites,
    quickLookPath: null,
    quickLookEntry: null,
    commandPaletteOpen: false,
    searchModalOpen: false,
    operationsDrawerOpen: false,
    bulkRenamePaths: null,
    lastRenameBatchId: null,
    diskUsageRoot: null,
    duplicatesModalRoot: null,
    contextMenu: null,
    inputModal: null,
    confirmDelete: null,
    toasts: [],
    internalDragPaths: null,

    setTheme: (dark) => {
      applyThemeClass(dark);
      set({ dark });
      ignoreFailure(api.setWindowAppearance(dark, get().backdrop));
    },
    setAccent: (accent) => {
      applyAccent(accent);
      set({ accent });
    },
    setBackdrop: (backdrop) => {
      set({ backdrop });
      ignoreFailure(api.setWindowAppearance(get().dark, backdrop));
    },
    toggleSidebar: () => set((s) => ({ sidebarOpen: !s.sidebarOpen })),
    toggleInspector: () => set((s) => ({ inspectorOpen: !s.inspectorOpen })),
    toggleHidden: () => {
      dropAllListings();
      set((s) => ({ showHidden: !s.showHidden }));
      void get().refreshAllPanes();
    },
    toggleAutoFolderSizes: () => {
      const on = !get().autoFolderSizes;
      set({ autoFolderSizes: on });
      if (!on) return;
      void get().triggerFolderSizeScan("left");
      if (get().splitView) void get().triggerFolderSizeScan("right");
    },
    setConflictStrategy: (conflictStrategy) => set({ conflictStrategy }),
    setQuickLookPath: (path) => {
      if (path === null) {
        set({ quickLookPath: null, quickLookEntry: null });
        return;
      }
      const s = get();
      const find = (pane: PaneId) => s.panes[pane].entries.find((entry) => entry.path === path);
      set({ quickLookPath: path, quickLookEntry: find(s.activePane) ?? find(otherPane(s.activePane)) ?? null });
    },
    openQuickLookEntry: (entry) => {
      if (entry && !entry.is_dir) {
        get().recordRecentUsed({
          name: entry.name,
          path: entry.path,
          is_dir: false,
          size: entry.size,
          modified_ms: entry.modified_ms,
          extension: entry.extension,
          category: entry.category,
        });
      }
      set({ quickLookPath: entry?.path ?? null, quickLookEntry: entry });
    },
    setCommandPaletteOpen: (commandPaletteOpen) => set({ commandPaletteOpen }),
    setSearchModalOpen: (searchModalOpen) => set({ searchModalOpen }),
    setOperationsDrawerOpen: (operationsDrawerOpen) => set({ operationsDrawerOpen }),
    setBulkRenamePaths: (bulkRenamePaths) => set({ bulkRenamePaths }),
    setLastRenameBatchId: (lastRenameBatchId) => set({ lastRenameBatchId }),
    setDiskUsageRoot: (diskUsageRoot) => set({ diskUsageRoot }),
    setDuplicatesModalRoot: (duplicatesModalRoot) => set({ duplicatesModalRoot }),
    setContextMenu: (contextMenu) => set({ contextMenu }),
    setInputModal: (inputModal) => set({ inputModal }),
    setConfirmDelete: (confirmDelete) => set({ confirmDelete }),
    setInternalDragPaths: (internalDragPaths) => set({ internalDragPaths }),
    pushToast: (message, tone = "info") => {
      const toast: Toast = { id: `toast-${Date.now()}-${randomBase36(4)}`, message, tone };
      set((s) => ({ toasts: [...s.toasts.slice(-(kMaxToasts - 1)), toast] }));
      setTimeout(() => get().dismissToast(toast.id), kToastMs);
    },
    dismissToast: (id) => set((s) => ({ toasts: s.toasts.filter((toast) => toast.id !== id) })),
  });
