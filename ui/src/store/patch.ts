// Builds the partial state that replaces one pane with a changed copy.
import type { PaneId } from "../bridge/types";
import type { Pane } from "./paneModel";
import type { AppState } from "./types";

export function patchPane(state: AppState, id: PaneId, change: Partial<Pane>): Pick<AppState, "panes"> {
  return { panes: { ...state.panes, [id]: { ...state.panes[id], ...change } } };
}

export function otherPane(id: PaneId): PaneId {
  return id === "left" ? "right" : "left";
}

/** Sends a call whose failure the caller does not care about. */
export function ignoreFailure(call: Promise<unknown>): void {
  call.catch(() => {});
}
