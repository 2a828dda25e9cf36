// `initApp`: what the page does once when it starts.
import type { StateCreator } from "zustand";

import { api } from "../../bridge/api";
import type { IndexStatus, StartupPath, SystemInfo } from "../../bridge/types";
import { HOME_PATH, usableDrives } from "../../lib/paths";
import { freshPane } from "../paneModel";
import { fetchOf } from "../recordOrder";
import type { AppState } from "../types";
import { applyAccent, applyThemeClass } from "./ui";
import { selectListedPath, systemQuickAccessOrStored } from "./startupRules";

// The records fetched at start-up; the index status comes from loading its
// cache, a change of the page's own, whose answer always counts.
const kFetchedAtStart = [
  "operations",
  "cloudAccounts",
  "mirtalStatus",
  "pcShareStatus",
  "defaultExplorerStatus",
  "mcpStatus",
] as const;
type FetchedRecord = (typeof kFetchedAtStart)[number];

export const kIndexFreshMs = 21_600_000;
export const kIndexDelayWithEntriesMs = 8000;
export const kIndexDelayEmptyMs = 3000;

export interface StartupSlice {
  initApp: () => Promise<void>;
  /** False until initApp has set the panes; external paths wait for it. */
  panesReady: boolean;
  /** Paths handed over by later launches before the panes were set, in order. */
  heldExternalPaths: StartupPath[];
  /** Opens a handed-over path in a new tab, or holds it until the panes are set. */
  receiveExternalPath: (startup: StartupPath) => Promise<void>;
}

function rightPanePath(info: SystemInfo): string {
  const drives = usableDrives(info);
  const other = drives.find((drive) => !drive.path.toUpperCase().startsWith("C:\\"));
  if (other) return other.path;
  const downloads = info.quick_access.find((item) => item.icon === "downloads");
  return downloads?.path || info.home_dir || drives[0]?.path || "C:\\";
}

/** The roots the index is built over when it is started automatically. */
export function autoIndexRoots(info: SystemInfo): string[] {
  const fixed = usableDrives(info)
    .filter((drive) => drive.drive_type === "fixed" && !drive.path.toUpperCase().startsWith("C:\\"))
    .map((drive) => drive.path);
  return [...new Set([info.home_dir, ...fixed].filter((root) => root !== ""))];
}

/** Milliseconds to wait before starting the index, or null when it needs no start. */
export function autoIndexDelay(status: IndexStatus | null, now = Date.now()): number | null {
  if (status?.indexing) return null;
  const fresh =
    status !== null &&
    status.indexed_count > 0 &&
    status.last_indexed_ms !== null &&
    now - status.last_indexed_ms < kIndexFreshMs;
  if (fresh) return null;
  return status !== null && status.indexed_count > 0 ? kIndexDelayWithEntriesMs : kIndexDelayEmptyMs;
}

async function orNull<T>(call: Promise<T>): Promise<T | null> {
  try {
    return await call;
  } catch {
    return null;
  }
}

async function applyHeldExternalPaths(get: () => AppState, set: (partial: Partial<AppState>) => void) {
  const held = get().heldExternalPaths;
  set({ panesReady: true, heldExternalPaths: [] });
  for (const startup of held) await get().openExternalPathInNewTab(startup);
}

export const createStartupSlice: StateCreator<AppState, [], [], StartupSlice> = (set, get) => ({
  panesReady: false,
  heldExternalPaths: [],
  receiveExternalPath: async (startup) => {
    if (!get().panesReady) {
      set((state) => ({ heldExternalPaths: [...state.heldExternalPaths, startup] }));
      return;
    }
    await get().openExternalPathInNewTab(startup);
  },
  initApp: async () => {
    const s = get();
    applyThemeClass(s.dark);
    applyAccent(s.accent);
    api.setWindowAppearance(s.dark, s.backdrop).catch(() => {});
    // The start-up path is asked for beside the system information, not after
    // it: the first folder is listed as soon as both are known.
    const startupCall: Promise<StartupPath | null> = orNull(api.takeStartupPath());
    // The panes are drawn and usable before the start-up place is known: one
    // the user has moved meanwhile (a path typed, a place clicked) stays where
    // the user took it.
    const startPanes = get().panes;
    try {
      const info = await api.getSystemInfo();
      set((state) => ({ systemInfo: info, pinnedHomeItems: systemQuickAccessOrStored(state, info) }));

      const startup = await startupCall;
      const leftPath = startup?.path || HOME_PATH;
      const leftUntouched = get().panes.left === startPanes.left;
      set((state) => ({
        panes: {
          left: leftUntouched ? freshPane("left", leftPath) : state.panes.left,
          right: state.panes.right === startPanes.right ? freshPane("right", rightPanePath(info)) : state.panes.right,
        },
      }));
      if (leftUntouched) {
        await get().loadPaneDirectory("left", leftPath, false);
        if (startup?.select_path) selectListedPath(get(), "left", startup.select_path);
      } else if (startup?.path) {
        // The place named at launch still opens, beside the user's.
        set((state) => ({ heldExternalPaths: [startup, ...state.heldExternalPaths] }));
      }
      await applyHeldExternalPaths(get, set);

      const fetched = Object.fromEntries(kFetchedAtStart.map((record) => [record, fetchOf(record)]));
      const [operations, indexStatus, cloudAccounts, mirtalStatus, pcShareStatus, defaultExplorerStatus, mcpStatus] =
        await Promise.all([
          api.listOperations().catch(() => []),
          api.loadSearchIndexCache().catch(() => orNull(api.getIndexStatus())),
          orNull(api.cloudGetAccounts()),
          orNull(api.mirtalGetStatus(false)),
          orNull(api.pcShareGetStatus()),
          orNull(api.getDefaultExplorerStatus()),
          orNull(api.mcpGetStatus()),
        ]);
      // An answer replaces its record unless it failed or something newer came first.
      const kept = <T>(record: FetchedRecord, value: T | null, now: T): T =>
        value !== null && fetched[record]() ? value : now;
      set((state) => ({
        operations: kept("operations", operations.length > 0 ? operations : null, state.operations),
        indexStatus: indexStatus ?? state.indexStatus,
        cloudAccounts: kept("cloudAccounts", cloudAccounts, state.cloudAccounts),
        mirtalStatus: kept("mirtalStatus", mirtalStatus, state.mirtalStatus),
        pcShareStatus: kept("pcShareStatus", pcShareStatus, state.pcShareStatus),
        defaultExplorerStatus: kept("defaultExplorerStatus", defaultExplorerStatus, state.defaultExplorerStatus),
        mcpStatus: kept("mcpStatus", mcpStatus, state.mcpStatus),
      }));

      const roots = autoIndexRoots(info);
      const delay = autoIndexDelay(indexStatus);
      if (roots.length > 0 && delay !== null) {
        setTimeout(() => {
          if (get().indexStatus?.indexing) return;
          api.startSearchIndex(roots, info.is_elevated).catch(() => {});
        }, delay);
      }
    } catch (e) {
      get().pushToast(`Error al inicializar sistema: ${e}`, "error");
      if (!get().panesReady) await applyHeldExternalPaths(get, set);
    }
  },
});
