// The user's own organisation: quick access, home pins, recent items, colour
// tags, workspaces; and the home page's activity.
import type { StateCreator } from "zustand";

import { api } from "../../bridge/api";
import type { Category, FileEntry, HomeActivity, SystemInfo } from "../../bridge/types";
import { categoryOf, extensionOfName } from "../../lib/categories";
import { timedId } from "../../lib/ids";
import { cloudProviderOf, isHomePath, isPhonePath, isVirtualPath, nameOf, parentOf, pathKey, samePath } from "../../lib/paths";
import type { TagColor } from "../../lib/tags";
import { activeTab } from "../paneModel";
import type { HomePinnedEntry, PinnedHomeItem, RecentUsedItem, Workspace } from "../organizeTypes";
import type { Prefs } from "../prefs";
import type { AppState } from "../types";

const kMaxRecentUsed = 30;
const kMaxWorkspaces = 12;
const kMaxActivityRoots = 20;

export interface PinnableEntry {
  path: string;
  name?: string;
  is_dir: boolean;
  extension?: string;
  category?: Category;
}

export interface RecentUseInput extends PinnableEntry {
  size?: number;
  modified_ms?: number;
  parent_dir?: string;
  folder_label?: string;
}

export interface OrganizeSlice {
  pinnedHomeItems: PinnedHomeItem[];
  homeCustomized: boolean;
  homePinnedEntries: HomePinnedEntry[];
  recentUsedItems: RecentUsedItem[];
  fileTags: Record<string, string[]>;
  /**
   * The path as first tagged, by its key in `fileTags`: the keys are lower
   * case, and a case-sensitive file system knows the path only as written.
   */
  fileTagPaths: Record<string, string>;
  workspaces: Workspace[];
  homeActivity: HomeActivity | null;
  homeActivityLoading: boolean;

  pinFolderToHome: (path: string, name?: string, icon?: string) => void;
  removeHomeItem: (id: string) => void;
  renameHomeItem: (id: string, name: string) => void;
  moveHomeItem: (id: string, direction: "up" | "down") => void;
  resetHomeItems: () => void;
  toggleFavorite: (path: string, name?: string) => void;
  pinToHomePage: (entry: PinnableEntry) => void;
  unpinFromHomePage: (idOrPath: string) => void;
  togglePinOnHomePage: (entry: PinnableEntry) => void;
  recordRecentUsed: (item: RecentUseInput) => void;
  clearRecentUsed: () => void;
  refreshHomeActivity: (force?: boolean) => Promise<void>;
  toggleFileTag: (paths: string[], color: TagColor) => void;
  clearFileTags: (paths: string[]) => void;
  saveCurrentWorkspace: (name: string) => void;
  applyWorkspace: (id: string) => Promise<void>;
  deleteWorkspace: (id: string) => void;
}

/** The system's quick-access folders as sidebar items, without "home" and the home page. */
export function systemQuickAccess(info: SystemInfo | null): PinnedHomeItem[] {
  return (info?.quick_access ?? [])
    .filter((item) => item.id !== "home" && !isHomePath(item.path))
    .map(({ id, name, path, icon }) => ({ id, name, path, icon }));
}

function extensionAndCategory(entry: PinnableEntry, name: string): { extension: string; category: Category } {
  const extension = entry.is_dir ? "" : (entry.extension || extensionOfName(name));
  return { extension, category: entry.category ?? categoryOf(extension, entry.is_dir) };
}

function tagKey(path: string): string {
  return pathKey(path);
}

function forgetTagged(tags: Record<string, string[]>, tagPaths: Record<string, string>, key: string): void {
  delete tags[key];
  delete tagPaths[key];
}

export const createOrganizeSlice =
  (prefs: Prefs): StateCreator<AppState, [], [], OrganizeSlice> =>
  (set, get) => ({
    pinnedHomeItems: prefs.pinnedHomeItems,
    homeCustomized: prefs.homeCustomized,
    homePinnedEntries: prefs.homePinnedEntries,
    recentUsedItems: prefs.recentUsedItems,
    fileTags: prefs.fileTags,
    fileTagPaths: prefs.fileTagPaths,
    workspaces: prefs.workspaces,
    homeActivity: null,
    homeActivityLoading: false,

    pinFolderToHome: (path, name, icon = "folder") => {
      if (get().pinnedHomeItems.some((item) => samePath(item.path, path))) {
        get().pushToast("Esta carpeta ya está anclada en Inicio", "info");
        return;
      }
      const label = name?.trim() || nameOf(path);
      const item = { id: timedId("pin"), name: label, path, icon };
      set((s) => ({ pinnedHomeItems: [...s.pinnedHomeItems, item], homeCustomized: true }));
      get().pushToast(`Anclada en Inicio: ${label}`, "success");
    },

    removeHomeItem: (id) =>
      set((s) => ({ pinnedHomeItems: s.pinnedHomeItems.filter((item) => item.id !== id), homeCustomized: true })),

    renameHomeItem: (id, name) => {
      const trimmed = name.trim();
      if (trimmed === "") return;
      set((s) => ({
        pinnedHomeItems: s.pinnedHomeItems.map((item) => (item.id === id ? { ...item, name: trimmed } : item)),
        homeCustomized: true,
      }));
    },

    moveHomeItem: (id, direction) => {
      const items = get().pinnedHomeItems;
      const index = items.findIndex((item) => item.id === id);
      const target = direction === "up" ? index - 1 : index + 1;
      if (index < 0 || target < 0 || target >= items.length) return;
      const moved = [...items];
      [moved[index], moved[target]] = [moved[target], moved[index]];
      set({ pinnedHomeItems: moved, homeCustomized: true });
    },

    resetHomeItems: () => {
      set({ pinnedHomeItems: systemQuickAccess(get().systemInfo), homeCustomized: false });
      get().pushToast("Acceso rápido restaurado a carpetas predeterminadas", "info");
    },

    toggleFavorite: (path, name) => {
      if (isVirtualPath(path)) return;
      const existing = get().pinnedHomeItems.find((item) => samePath(item.path, path));
      if (!existing) {
        get().pinFolderToHome(path, name);
        return;
      }
      set((s) => ({ pinnedHomeItems: s.pinnedHomeItems.filter((item) => item !== existing), homeCustomized: true }));
      get().pushToast(`Desanclada de Inicio: ${existing.name}`, "info");
    },

    pinToHomePage: (entry) => {
      if (isHomePath(entry.path)) return;
      if (get().homePinnedEntries.some((pin) => samePath(pin.path, entry.path))) {
        get().pushToast("Ya está anclado en la página Inicio", "info");
        return;
      }
      const name = entry.name?.trim() || nameOf(entry.path);
      const pin: HomePinnedEntry = {
        id: timedId("hpin"),
        name,
        path: entry.path,
        is_dir: entry.is_dir,
        ...extensionAndCategory(entry, name),
        pinned_at: Date.now(),
      };
      set((s) => ({ homePinnedEntries: [pin, ...s.homePinnedEntries] }));
      get().pushToast(`Anclado en Inicio: ${name}`, "success");
    },

    unpinFromHomePage: (idOrPath) =>
      set((s) => ({
        homePinnedEntries: s.homePinnedEntries.filter((pin) => pin.id !== idOrPath && !samePath(pin.path, idOrPath)),
      })),

    togglePinOnHomePage: (entry) => {
      const existing = get().homePinnedEntries.find((pin) => samePath(pin.path, entry.path));
      if (!existing) {
        get().pinToHomePage(entry);
        return;
      }
      get().unpinFromHomePage(existing.path);
      get().pushToast(`Desanclado de Inicio: ${existing.name}`, "info");
    },

    recordRecentUsed: (item) => {
      if (item.path === "" || isHomePath(item.path)) return;
      const now = Date.now();
      const name = item.name || nameOf(item.path);
      const provider = cloudProviderOf(item.path);
      const phone = isPhonePath(item.path);
      const parentDir =
        item.parent_dir ??
        (provider ? `${provider}://root` : phone ? "mirtal://root" : (parentOf(item.path) ?? item.path));
      const folderLabel =
        item.folder_label ??
        (provider === "gdrive" ? "Google Drive" : provider === "onedrive" ? "OneDrive" : phone ? "Móvil" : nameOf(parentDir));
      const entry: FileEntry = {
        name,
        path: item.path,
        is_dir: item.is_dir,
        is_symlink: false,
        is_hidden: false,
        is_system: false,
        is_readonly: false,
        size: item.size ?? 0,
        modified_ms: item.modified_ms ?? now,
        created_ms: 0,
        ...extensionAndCategory(item, name),
      };
      const recent: RecentUsedItem = {
        entry,
        parent_dir: parentDir,
        folder_label: folderLabel,
        activity_ms: now,
        source: "olvane-recent",
      };
      set((s) => ({
        recentUsedItems: [recent, ...s.recentUsedItems.filter((r) => !samePath(r.entry.path, item.path))].slice(
          0,
          kMaxRecentUsed,
        ),
      }));
    },

    clearRecentUsed: () => {
      set({ recentUsedItems: [] });
      get().pushToast("Historial reciente de Olvane limpiado", "info");
    },

    refreshHomeActivity: async (force = false) => {
      set({ homeActivityLoading: true });
      const s = get();
      const candidates = [
        ...s.pinnedHomeItems.map((item) => item.path),
        ...s.homePinnedEntries.filter((pin) => pin.is_dir).map((pin) => pin.path),
        ...s.recentPaths,
      ];
      const roots = [...new Set(candidates.filter((p) => p !== "" && !isVirtualPath(p)))].slice(0, kMaxActivityRoots);
      try {
        const homeActivity = await api.getHomeActivity(roots, 24, force);
        set({ homeActivity, homeActivityLoading: false });
      } catch {
        set({ homeActivityLoading: false });
      }
    },

    toggleFileTag: (paths, color) => {
      if (paths.length === 0) return;
      const tags = { ...get().fileTags };
      const tagPaths = { ...get().fileTagPaths };
      const everyHas = paths.every((path) => tags[tagKey(path)]?.includes(color));
      for (const path of paths) {
        const key = tagKey(path);
        const colors = tags[key] ?? [];
        if (everyHas) {
          const left = colors.filter((c) => c !== color);
          if (left.length > 0) tags[key] = left;
          else forgetTagged(tags, tagPaths, key);
        } else if (!colors.includes(color)) {
          tags[key] = [...colors, color];
          tagPaths[key] ??= path.replace(/\\+$/, "");
        }
      }
      set({ fileTags: tags, fileTagPaths: tagPaths });
    },

    clearFileTags: (paths) => {
      const tags = { ...get().fileTags };
      const tagPaths = { ...get().fileTagPaths };
      for (const path of paths) forgetTagged(tags, tagPaths, tagKey(path));
      set({ fileTags: tags, fileTagPaths: tagPaths });
    },

    saveCurrentWorkspace: (name) => {
      const trimmed = name.trim();
      if (trimmed === "") return;
      const s = get();
      const workspace: Workspace = {
        id: `ws-${Date.now().toString(36)}`,
        name: trimmed,
        splitView: s.splitView,
        leftPath: activeTab(s.panes.left).path,
        rightPath: activeTab(s.panes.right).path,
        createdAt: Date.now(),
      };
      const others = s.workspaces.filter((w) => w.name.toLowerCase() !== trimmed.toLowerCase());
      set({ workspaces: [workspace, ...others].slice(0, kMaxWorkspaces) });
      s.pushToast(`Espacio de trabajo guardado: ${trimmed}`, "success");
    },

    applyWorkspace: async (id) => {
      const workspace = get().workspaces.find((w) => w.id === id);
      if (!workspace) return;
      set({ splitView: workspace.splitView });
      await get().navigate("left", workspace.leftPath);
      if (workspace.splitView) await get().navigate("right", workspace.rightPath);
      get().pushToast(`Espacio cargado: ${workspace.name}`, "info");
    },

    deleteWorkspace: (id) => set((s) => ({ workspaces: s.workspaces.filter((w) => w.id !== id) })),
  });
