// `loadPaneDirectory`: shows a location in a pane. Each pane counts its loads
// and only the newest one may change the pane, whatever order answers come in.
import { api } from "../bridge/api";
import type { Breadcrumb, DirListing, FileEntry, PaneId } from "../bridge/types";
import { visibleEntries } from "../components/panes/entryRules";
import {
  HOME_PATH,
  isCloudPath,
  isHomePath,
  isPhonePath,
  nameOf,
  samePath,
  tabTitle,
  tagColorOf,
  tagPath,
} from "../lib/paths";
import { sortEntries } from "../lib/sort";
import { findColorTag } from "../lib/tags";
import { getCachedListing, isFresh, storeListing } from "./listingCache";
import { activeTab, kClearedListing, pushHistory, replaceActiveTab, type Pane, type Tab } from "./paneModel";
import { ignoreFailure, patchPane } from "./patch";
import type { AppState, GetState, SetState } from "./types";

const kMaxRecentPaths = 25;

// Whether a refused watch has been reported in this session.
let watchRefusalShown = false;

// Watches the pane's folder. The system refusing a watch (its limit of
// watches reached) leaves the listing as it is; the user is told once that
// changes will need a refresh to show.
function watchPaneFolder(get: GetState, id: PaneId, location: string): void {
  api.watchDirectory(id, location).catch((text) => {
    if (watchRefusalShown) return;
    watchRefusalShown = true;
    const notice = `Los cambios de las carpetas no se verán solos; actualiza para verlos: ${String(text)}`;
    get().pushToast(notice, "warning");
  });
}
const kMaxAutoScanFolders = 250;

const loadSequence: Record<PaneId, number> = { left: 0, right: 0 };

function focusFor(entries: FileEntry[]): number {
  return entries.length > 0 ? 0 : -1;
}

/**
 * The user's place in a pane carried over to a fresh listing of the folder it
 * shows: the selected entries still listed, and the anchor and focus on the
 * same entries (the focus stays at its row when its entry is gone).
 */
function keptPlace(pane: Pane, entries: FileEntry[]): Partial<Pane> {
  const tab = activeTab(pane);
  const before = visibleEntries(pane.entries, tab.filterText, tab.categoryFilter, []);
  const after = visibleEntries(entries, tab.filterText, tab.categoryFilter, []);
  const rowOf = new Map(after.map((entry, row) => [entry.path, row]));
  const moved = (row: number | null) => (row === null ? undefined : rowOf.get(before[row]?.path));
  const listed = new Set(entries.map((entry) => entry.path));
  return {
    selectedPaths: pane.selectedPaths.filter((path) => listed.has(path)),
    lastSelectedIndex: moved(pane.lastSelectedIndex) ?? null,
    focusedIndex: moved(pane.focusedIndex) ?? Math.min(pane.focusedIndex, after.length - 1),
  };
}

/** The tab change of a load that lands on `path`, with or without a history step. */
function tabChange(tab: Tab, path: string, title: string, withHistory: boolean, keepFilters: boolean): Partial<Tab> {
  return {
    ...(withHistory ? pushHistory(tab, path) : {}),
    path,
    title,
    ...(keepFilters ? {} : { filterText: "", categoryFilter: "all" as const }),
  };
}

function listingFields(listing: DirListing): Partial<Pane> {
  return {
    elapsedUs: listing.elapsed_us,
    totalDirs: listing.total_dirs,
    totalFiles: listing.total_files,
    totalSize: listing.total_size,
  };
}

function showHome(set: SetState, get: GetState, id: PaneId, withHistory: boolean): void {
  ignoreFailure(api.unwatchDirectory(id));
  set((s) => {
    const pane = s.panes[id];
    return patchPane(s, id, {
      tabs: replaceActiveTab(pane, tabChange(activeTab(pane), HOME_PATH, "Inicio", withHistory, false)),
      ...kClearedListing,
      cloudBreadcrumbs: [{ label: "Inicio", path: HOME_PATH }],
    });
  });
  void get().refreshHomeActivity(false);
}

async function showTagView(
  set: SetState,
  get: GetState,
  id: PaneId,
  color: NonNullable<ReturnType<typeof tagColorOf>>,
  withHistory: boolean,
  isCurrent: () => boolean,
): Promise<void> {
  ignoreFailure(api.unwatchDirectory(id));
  const label = `Etiqueta · ${findColorTag(color)!.label}`;
  const viewPath = tagPath(color);
  const { fileTags, fileTagPaths } = get();
  const members = Object.entries(fileTags)
    .filter(([, colors]) => colors.includes(color))
    .map(([key]) => fileTagPaths[key] ?? key);
  set((s) => patchPane(s, id, { loading: true, error: null }));
  try {
    const found = members.length > 0 ? await api.getEntriesByPaths(members) : [];
    if (!isCurrent()) return;
    set((s) => {
      const pane = s.panes[id];
      const tab = activeTab(pane);
      const entries = sortEntries(found, tab.sortBy, tab.sortDir);
      const files = entries.filter((entry) => !entry.is_dir);
      return patchPane(s, id, {
        tabs: replaceActiveTab(pane, tabChange(tab, viewPath, label, withHistory, false)),
        ...kClearedListing,
        entries,
        cloudBreadcrumbs: [{ label, path: viewPath }],
        focusedIndex: focusFor(entries),
        totalDirs: entries.length - files.length,
        totalFiles: files.length,
        totalSize: files.reduce((sum, entry) => sum + entry.size, 0),
      });
    });
  } catch (text) {
    if (isCurrent()) set((s) => patchPane(s, id, { loading: false, error: String(text) }));
  }
}

async function fetchListing(
  state: AppState,
  id: PaneId,
  path: string,
  refetchPhone: boolean,
): Promise<{ listing: DirListing; breadcrumbs: Breadcrumb[] }> {
  const tab = activeTab(state.panes[id]);
  if (isCloudPath(path)) return api.cloudListDirectory(path, tab.sortBy, tab.sortDir);
  if (isPhonePath(path)) return api.mirtalListDirectory(path, tab.sortBy, tab.sortDir, refetchPhone);
  const listing = await api.listDirectory(path, state.showHidden, tab.sortBy, tab.sortDir);
  storeListing(listing, state.showHidden);
  return { listing, breadcrumbs: [] };
}

export async function loadPaneDirectory(
  set: SetState,
  get: GetState,
  id: PaneId,
  path: string,
  withHistory = true,
  force = false,
): Promise<void> {
  const ticket = ++loadSequence[id];
  const isCurrent = () => ticket === loadSequence[id];
  const runningScan = get().panes[id].folderScanId;
  if (runningScan) ignoreFailure(api.cancelFolderSizeScan(runningScan));

  if (isHomePath(path)) return showHome(set, get, id, withHistory);
  const color = tagColorOf(path);
  if (color) return showTagView(set, get, id, color, withHistory, isCurrent);

  // A forced load of the folder the pane already shows is a refresh: the
  // listing stays on screen, scrolled and selected as it is, until the fresh
  // one replaces it.
  const shown = get().panes[id];
  const refreshingShown = force && !shown.loading && samePath(activeTab(shown).path, path);
  const remote = isCloudPath(path) || isPhonePath(path);
  const cached = remote || force ? undefined : getCachedListing(path, get().showHidden);
  if (refreshingShown) {
    set((s) => patchPane(s, id, { folderScanId: null, folderScanDone: false }));
  } else if (cached) {
    const location = cached.listing.path;
    set((s) => {
      const pane = s.panes[id];
      const tab = activeTab(pane);
      const entries = sortEntries(cached.listing.entries, tab.sortBy, tab.sortDir);
      return patchPane(s, id, {
        tabs: replaceActiveTab(pane, tabChange(tab, location, tabTitle(location), withHistory, false)),
        ...kClearedListing,
        entries,
        focusedIndex: focusFor(entries),
        ...listingFields(cached.listing),
      });
    });
    if (isFresh(cached)) {
      watchPaneFolder(get, id, location);
      return;
    }
  } else {
    set((s) =>
      patchPane(s, id, { loading: true, error: null, folderSizes: {}, folderScanId: null, folderScanDone: false }),
    );
  }

  try {
    const { listing, breadcrumbs } = await fetchListing(get(), id, path, !withHistory || force);
    if (!isCurrent()) return;
    const location = listing.path;
    const title = remote && breadcrumbs.length > 0 ? breadcrumbs[breadcrumbs.length - 1].label : nameOf(location);
    const refreshing = cached !== undefined || refreshingShown;
    set((s) => {
      const pane = s.panes[id];
      const tab = activeTab(pane);
      // The back end's order compares bytes; the page shows every listing in its own.
      const entries = sortEntries(listing.entries, tab.sortBy, tab.sortDir);
      const recentPaths = remote
        ? s.recentPaths
        : [location, ...s.recentPaths.filter((p) => p.toLowerCase() !== location.toLowerCase())].slice(
            0,
            kMaxRecentPaths,
          );
      return {
        recentPaths,
        ...patchPane(s, id, {
          tabs: replaceActiveTab(pane, tabChange(tab, location, title, withHistory, refreshing)),
          entries,
          cloudBreadcrumbs: remote ? breadcrumbs : [],
          selectedPaths: refreshing ? pane.selectedPaths : [],
          lastSelectedIndex: refreshing ? pane.lastSelectedIndex : null,
          focusedIndex: focusFor(entries),
          ...(refreshingShown ? keptPlace(pane, entries) : {}),
          loading: false,
          error: null,
          ...listingFields(listing),
        }),
      };
    });
    if (withHistory && !isHomePath(location)) {
      get().recordRecentUsed({ name: title, path: location, is_dir: true, category: "folder" });
    }
    if (remote) {
      ignoreFailure(api.unwatchDirectory(id));
      return;
    }
    watchPaneFolder(get, id, location);
    if (get().autoFolderSizes && listing.total_dirs > 0 && listing.total_dirs <= kMaxAutoScanFolders) {
      void get().triggerFolderSizeScan(id);
    }
  } catch (text) {
    // The old folder's entries and selection go with it: nothing is left for
    // the selection bar, the inspector or the footer to speak of.
    if (isCurrent() && cached === undefined) set((s) => patchPane(s, id, { ...kClearedListing, error: String(text) }));
  }
}
