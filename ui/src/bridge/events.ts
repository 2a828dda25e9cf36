// The nine back-end events and the store actions they drive. Subscribed once
// by the application root; the returned function ends every subscription.
import { dropListing } from "../store/listingCache";
import { activeTab } from "../store/paneModel";
import type { AppState } from "../store/types";
import { listen } from "./transport";
import type {
  CloudAccountStatus,
  FolderSizeUpdate,
  IndexStatus,
  McpStatus,
  MirtalStatus,
  Operation,
  PaneId,
  PcShareStatus,
  StartupPath,
} from "./types";

export const kEventNames = [
  "fs-changed",
  "operation-progress",
  "folder-size-update",
  "index-status",
  "cloud-status-changed",
  "mirtal-status-changed",
  "pc-share-status-changed",
  "mcp-status-changed",
  "open-external-path",
] as const;

export function handleFsChanged(state: AppState, change: { pane_id: string; path: string }): void {
  dropListing(change.path);
  const pane = state.panes[change.pane_id as PaneId];
  if (pane && activeTab(pane).path.toLowerCase() === change.path.toLowerCase()) {
    void state.refreshPane(pane.id);
  }
}

export function subscribeEvents(getState: () => AppState): () => void {
  const unlisteners = [
    listen<{ pane_id: string; path: string }>("fs-changed", (change) => handleFsChanged(getState(), change)),
    listen<Operation>("operation-progress", (op) => getState().upsertOperation(op)),
    listen<FolderSizeUpdate>("folder-size-update", (update) => getState().applyFolderSizeUpdate(update)),
    listen<IndexStatus>("index-status", (status) => getState().setIndexStatus(status)),
    listen<CloudAccountStatus[]>("cloud-status-changed", (list) => getState().setCloudAccounts(list)),
    listen<MirtalStatus>("mirtal-status-changed", (status) => getState().setMirtalStatus(status)),
    listen<PcShareStatus>("pc-share-status-changed", (status) => getState().setPcShareStatus(status)),
    listen<McpStatus>("mcp-status-changed", (status) => getState().setMcpStatus(status)),
    listen<StartupPath>("open-external-path", (startup) => void getState().receiveExternalPath(startup)),
  ];
  return () => {
    for (const unlisten of unlisteners) unlisten();
  };
}
