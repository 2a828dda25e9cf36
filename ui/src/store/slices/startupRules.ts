// Small rules shared by the start-up and the hand-over of an outside path.
import type { SystemInfo } from "../../bridge/types";
import type { PinnedHomeItem } from "../organizeTypes";
import type { AppState } from "../types";
import { systemQuickAccess } from "./organize";
import { isHomePath } from "../../lib/paths";

/** Selects exactly the entry whose path matches `selectPath` (ignoring case), if listed. */
export function selectListedPath(state: AppState, pane: AppState["activePane"], selectPath: string): void {
  const entries = state.panes[pane].entries;
  const index = entries.findIndex((entry) => entry.path.toLowerCase() === selectPath.toLowerCase());
  if (index >= 0) state.setSelection(pane, [entries[index].path], index);
}

/** The sidebar's quick access at start: the stored list once edited, else the system's. */
export function systemQuickAccessOrStored(state: AppState, info: SystemInfo): PinnedHomeItem[] {
  const items = state.homeCustomized ? state.pinnedHomeItems : systemQuickAccess(info);
  return items.filter((item) => item.id !== "home" && !isHomePath(item.path));
}
