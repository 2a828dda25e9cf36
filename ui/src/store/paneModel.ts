// The pane and tab records and the small pure helpers that build new ones.
import type { Breadcrumb, FileEntry, PaneId, SortDir, SortKey } from "../bridge/types";
import type { CategoryFilter } from "../lib/categories";
import { tabTitle } from "../lib/paths";

export type ViewMode = "details" | "compact" | "grid";

export interface Tab {
  id: string;
  title: string;
  path: string;
  pinned: boolean;
  history: string[];
  historyIndex: number;
  viewMode: ViewMode;
  sortBy: SortKey;
  sortDir: SortDir;
  filterText: string;
  categoryFilter: CategoryFilter;
}

export interface FolderSizeEntry {
  size: number;
  files: number;
  dirs: number;
}

export interface Pane {
  id: PaneId;
  tabs: Tab[];
  activeTabId: string;
  entries: FileEntry[];
  cloudBreadcrumbs: Breadcrumb[];
  selectedPaths: string[];
  lastSelectedIndex: number | null;
  focusedIndex: number;
  loading: boolean;
  error: string | null;
  elapsedUs: number;
  totalDirs: number;
  totalFiles: number;
  totalSize: number;
  folderSizes: Record<string, FolderSizeEntry>;
  folderScanId: string | null;
  folderScanDone: boolean;
}

export interface ClosedTab {
  path: string;
  paneId: PaneId;
}

export const kMaxHistory = 50;
export const kMaxClosedTabs = 20;

let tabCounter = 0;

export function newTab(path: string, viewMode: ViewMode = "details"): Tab {
  tabCounter += 1;
  return {
    id: `tab-${tabCounter}-${Date.now().toString(36)}`,
    title: tabTitle(path),
    path,
    pinned: false,
    history: [path],
    historyIndex: 0,
    viewMode,
    sortBy: "name",
    sortDir: "asc",
    filterText: "",
    categoryFilter: "all",
  };
}

/** The listing-related fields of a pane that shows nothing yet. */
export const kClearedListing = {
  entries: [] as FileEntry[],
  cloudBreadcrumbs: [] as Breadcrumb[],
  selectedPaths: [] as string[],
  lastSelectedIndex: null,
  focusedIndex: -1,
  loading: false,
  error: null,
  elapsedUs: 0,
  totalDirs: 0,
  totalFiles: 0,
  totalSize: 0,
  folderSizes: {} as Record<string, FolderSizeEntry>,
  folderScanId: null,
  folderScanDone: false,
};

export function freshPane(id: PaneId, path: string): Pane {
  const tab = newTab(path);
  return { id, tabs: [tab], activeTabId: tab.id, ...kClearedListing };
}

/** The tab whose id is activeTabId, or the first tab. */
export function activeTab(pane: Pane): Tab {
  return pane.tabs.find((tab) => tab.id === pane.activeTabId) ?? pane.tabs[0];
}

export function replaceActiveTab(pane: Pane, change: Partial<Tab>): Tab[] {
  const current = activeTab(pane);
  return pane.tabs.map((tab) => (tab === current ? { ...tab, ...change } : tab));
}

/** The tab after a history push to `path` (unchanged when it already shows it). */
export function pushHistory(tab: Tab, path: string): Pick<Tab, "history" | "historyIndex"> {
  if (tab.path.toLowerCase() === path.toLowerCase()) return tab;
  const history = [...tab.history.slice(0, tab.historyIndex + 1), path].slice(-kMaxHistory);
  return { history, historyIndex: history.length - 1 };
}
