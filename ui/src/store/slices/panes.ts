// The two panes: split view, tabs, navigation and history, view settings.
import type { StateCreator } from "zustand";

import { api } from "../../bridge/api";
import type { PaneId, SortDir, SortKey } from "../../bridge/types";
import type { CategoryFilter } from "../../lib/categories";
import { HOME_PATH, isVirtualPath, parentOf } from "../../lib/paths";
import { sortEntries } from "../../lib/sort";
import { dropAllListings, dropListing } from "../listingCache";
import { loadPaneDirectory } from "../loader";
import {
  activeTab,
  freshPane,
  kMaxClosedTabs,
  newTab,
  replaceActiveTab,
  type ClosedTab,
  type Pane,
  type Tab,
  type ViewMode,
} from "../paneModel";
import { ignoreFailure, patchPane } from "../patch";
import type { Prefs } from "../prefs";
import type { AppState } from "../types";

export interface PanesSlice {
  splitView: boolean;
  activePane: PaneId;
  panes: Record<PaneId, Pane>;
  closedTabs: ClosedTab[];
  recentPaths: string[];

  loadPaneDirectory: (pane: PaneId, path: string, pushHistory?: boolean, force?: boolean) => Promise<void>;
  toggleSplitView: () => void;
  /** Opens a tab and starts its load; the promise settles when the listing is shown. */
  addTab: (pane: PaneId, path?: string) => Promise<void>;
  closeTab: (pane: PaneId, tabId: string) => void;
  reopenClosedTab: () => void;
  duplicateTab: (pane: PaneId, tabId: string) => void;
  togglePinTab: (pane: PaneId, tabId: string) => void;
  selectTab: (pane: PaneId, tabId: string) => void;
  navigate: (pane: PaneId, path: string) => Promise<void>;
  goBack: (pane: PaneId) => void;
  goForward: (pane: PaneId) => void;
  goUp: (pane: PaneId) => void;
  refreshPane: (pane: PaneId) => Promise<void>;
  refreshAllPanes: () => Promise<void>;
  setSort: (pane: PaneId, key: SortKey, dir?: SortDir) => void;
  setActivePane: (pane: PaneId) => void;
  setViewMode: (pane: PaneId, mode: ViewMode) => void;
  setFilterText: (pane: PaneId, text: string) => void;
  setCategoryFilter: (pane: PaneId, category: CategoryFilter) => void;
}

export const createPanesSlice =
  (prefs: Prefs): StateCreator<AppState, [], [], PanesSlice> =>
  (set, get) => {
    const setTabField = (id: PaneId, change: Partial<Tab>) =>
      set((s) => patchPane(s, id, { tabs: replaceActiveTab(s.panes[id], change) }));

    const stepHistory = (id: PaneId, step: number) => {
      const tab = activeTab(get().panes[id]);
      const index = tab.historyIndex + step;
      if (index < 0 || index >= tab.history.length) return;
      const path = tab.history[index];
      setTabField(id, { historyIndex: index, path });
      void get().loadPaneDirectory(id, path, false);
    };

    return {
      splitView: false,
      activePane: "left",
      panes: { left: freshPane("left", HOME_PATH), right: freshPane("right", "C:\\") },
      closedTabs: [],
      recentPaths: prefs.recentPaths,

      loadPaneDirectory: (pane, path, pushHistory = true, force = false) =>
        loadPaneDirectory(set, get, pane, path, pushHistory, force),

      toggleSplitView: () => {
        const on = !get().splitView;
        if (on) {
          set({ splitView: true });
          const right = get().panes.right;
          if (right.entries.length === 0) void get().loadPaneDirectory("right", activeTab(right).path, false);
          return;
        }
        set({ splitView: false, activePane: "left" });
        ignoreFailure(api.unwatchDirectory("right"));
      },

      addTab: (id, path) => {
        const target = path ?? HOME_PATH;
        const pane = get().panes[id];
        const tab = newTab(target, activeTab(pane).viewMode);
        set((s) => ({
          activePane: id,
          ...patchPane(s, id, { tabs: [...s.panes[id].tabs, tab], activeTabId: tab.id }),
        }));
        return get().loadPaneDirectory(id, target, false);
      },

      closeTab: (id, tabId) => {
        const pane = get().panes[id];
        const index = pane.tabs.findIndex((tab) => tab.id === tabId);
        if (index < 0 || pane.tabs[index].pinned || pane.tabs.length === 1) return;
        const closing = pane.tabs[index];
        const wasActive = activeTab(pane).id === tabId;
        const tabs = pane.tabs.filter((tab) => tab.id !== tabId);
        const next = wasActive ? (pane.tabs[index - 1] ?? tabs[0]) : activeTab(pane);
        set((s) => ({
          closedTabs: [{ path: closing.path, paneId: id }, ...s.closedTabs].slice(0, kMaxClosedTabs),
          ...patchPane(s, id, { tabs, activeTabId: next.id }),
        }));
        if (wasActive) void get().loadPaneDirectory(id, next.path, false);
      },

      reopenClosedTab: () => {
        const [newest, ...rest] = get().closedTabs;
        if (!newest) return;
        set({ closedTabs: rest });
        const pane = newest.paneId === "right" && !get().splitView ? "left" : newest.paneId;
        void get().addTab(pane, newest.path);
      },

      duplicateTab: (id, tabId) => {
        const tab = get().panes[id].tabs.find((t) => t.id === tabId);
        if (tab) void get().addTab(id, tab.path);
      },

      togglePinTab: (id, tabId) =>
        set((s) => {
          const flipped = s.panes[id].tabs.map((t) => (t.id === tabId ? { ...t, pinned: !t.pinned } : t));
          const tabs = [...flipped.filter((t) => t.pinned), ...flipped.filter((t) => !t.pinned)];
          return patchPane(s, id, { tabs });
        }),

      selectTab: (id, tabId) => {
        const tab = get().panes[id].tabs.find((t) => t.id === tabId);
        if (!tab) return;
        set((s) => ({ activePane: id, ...patchPane(s, id, { activeTabId: tabId }) }));
        void get().loadPaneDirectory(id, tab.path, false);
      },

      navigate: (id, path) => {
        set({ activePane: id });
        return get().loadPaneDirectory(id, path, true);
      },

      goBack: (id) => stepHistory(id, -1),
      goForward: (id) => stepHistory(id, 1),

      goUp: (id) => {
        const pane = get().panes[id];
        const path = activeTab(pane).path;
        if (isVirtualPath(path)) {
          const steps = pane.cloudBreadcrumbs;
          if (steps.length >= 2) void get().navigate(id, steps[steps.length - 2].path);
          return;
        }
        const parent = parentOf(path);
        if (parent) void get().navigate(id, parent);
      },

      refreshPane: (id) => {
        const path = activeTab(get().panes[id]).path;
        dropListing(path);
        return get().loadPaneDirectory(id, path, false, true);
      },

      refreshAllPanes: async () => {
        dropAllListings();
        const loads = [get().refreshPane("left")];
        if (get().splitView) loads.push(get().refreshPane("right"));
        await Promise.all(loads);
      },

      setSort: (id, key, dir) => {
        const pane = get().panes[id];
        const tab = activeTab(pane);
        const sortDir = dir ?? (tab.sortBy === key && tab.sortDir === "asc" ? "desc" : "asc");
        set((s) =>
          patchPane(s, id, {
            entries: sortEntries(s.panes[id].entries, key, sortDir),
            tabs: replaceActiveTab(s.panes[id], { sortBy: key, sortDir }),
          }),
        );
      },

      setActivePane: (activePane) => set({ activePane }),
      setViewMode: (id, viewMode) => setTabField(id, { viewMode }),
      setFilterText: (id, filterText) => setTabField(id, { filterText }),
      setCategoryFilter: (id, categoryFilter) => setTabField(id, { categoryFilter }),
    };
  };
