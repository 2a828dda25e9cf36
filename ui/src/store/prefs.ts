// The preferences kept in the page's local storage under "olvane_prefs_v1":
// read once when the store is made, written 300 ms after the last change.
import type { ConflictStrategy } from "../bridge/types";
import type { HomePinnedEntry, PinnedHomeItem, RecentUsedItem, Workspace } from "./organizeTypes";

export const kPrefsKey = "olvane_prefs_v1";
export const kSaveDelayMs = 300;

export interface Prefs {
  dark: boolean;
  accent: string;
  backdrop: string;
  sidebarOpen: boolean;
  inspectorOpen: boolean;
  showHidden: boolean;
  autoFolderSizesOptIn: boolean;
  conflictStrategy: ConflictStrategy;
  favorites: unknown[];
  recentPaths: string[];
  pinnedHomeItems: PinnedHomeItem[];
  homeCustomized: boolean;
  homePinnedEntries: HomePinnedEntry[];
  recentUsedItems: RecentUsedItem[];
  fileTags: Record<string, string[]>;
  workspaces: Workspace[];
  /** A tagged path as it was first tagged, by its key in `fileTags`. */
  fileTagPaths: Record<string, string>;
}

export const kDefaultPrefs: Prefs = {
  dark: true,
  accent: "crimson",
  backdrop: "none",
  sidebarOpen: true,
  inspectorOpen: false,
  showHidden: false,
  autoFolderSizesOptIn: false,
  conflictStrategy: "rename",
  favorites: [],
  recentPaths: [],
  pinnedHomeItems: [],
  homeCustomized: false,
  homePinnedEntries: [],
  recentUsedItems: [],
  fileTags: {},
  workspaces: [],
  fileTagPaths: {},
};

type Stored = Partial<Record<keyof Prefs, unknown>>;

function list<T>(value: unknown, fallback: T[]): T[] {
  return Array.isArray(value) ? (value as T[]) : fallback;
}

function record<T>(value: unknown): Record<string, T> {
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, T>) : {};
}

function given<T>(value: unknown, fallback: T): T {
  return value === undefined || value === null ? fallback : (value as T);
}

export function parsePrefs(text: string | null): Prefs {
  let stored: Stored;
  try {
    stored = text === null ? {} : JSON.parse(text);
  } catch {
    return { ...kDefaultPrefs };
  }
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return { ...kDefaultPrefs };
  const d = kDefaultPrefs;
  return {
    dark: given(stored.dark, d.dark),
    accent: given(stored.accent, d.accent),
    backdrop: given(stored.backdrop, d.backdrop),
    sidebarOpen: given(stored.sidebarOpen, d.sidebarOpen),
    inspectorOpen: given(stored.inspectorOpen, d.inspectorOpen),
    showHidden: given(stored.showHidden, d.showHidden),
    autoFolderSizesOptIn: given(stored.autoFolderSizesOptIn, d.autoFolderSizesOptIn),
    conflictStrategy: given(stored.conflictStrategy, d.conflictStrategy),
    favorites: list(stored.favorites, d.favorites),
    recentPaths: list(stored.recentPaths, d.recentPaths),
    pinnedHomeItems: list(stored.pinnedHomeItems, d.pinnedHomeItems),
    homeCustomized: Boolean(stored.homeCustomized),
    homePinnedEntries: list(stored.homePinnedEntries, d.homePinnedEntries),
    recentUsedItems: list(stored.recentUsedItems, d.recentUsedItems),
    fileTags: record(stored.fileTags),
    workspaces: list(stored.workspaces, d.workspaces),
    fileTagPaths: record(stored.fileTagPaths),
  };
}

export function readPrefs(): Prefs {
  try {
    return parsePrefs(window.localStorage.getItem(kPrefsKey));
  } catch {
    return { ...kDefaultPrefs };
  }
}

/** The seventeen keys, in their stored order, from the store's fields. */
export function prefsOf(state: Omit<Prefs, "autoFolderSizesOptIn"> & { autoFolderSizes: boolean }): Prefs {
  return {
    dark: state.dark,
    accent: state.accent,
    backdrop: state.backdrop,
    sidebarOpen: state.sidebarOpen,
    inspectorOpen: state.inspectorOpen,
    showHidden: state.showHidden,
    autoFolderSizesOptIn: state.autoFolderSizes,
    conflictStrategy: state.conflictStrategy,
    favorites: state.favorites,
    recentPaths: state.recentPaths,
    pinnedHomeItems: state.pinnedHomeItems,
    homeCustomized: state.homeCustomized,
    homePinnedEntries: state.homePinnedEntries,
    recentUsedItems: state.recentUsedItems,
    fileTags: state.fileTags,
    workspaces: state.workspaces,
    fileTagPaths: state.fileTagPaths,
  };
}

export function writePrefs(prefs: Prefs): void {
  try {
    window.localStorage.setItem(kPrefsKey, JSON.stringify(prefs));
  } catch {
    // A full or unavailable storage only loses this save.
  }
}
