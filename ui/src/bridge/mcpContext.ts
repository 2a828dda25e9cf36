// Keeps the MCP server told what the window shows: the active pane, both
// paths, split view and the selection, sent 250 ms after they last changed,
// and only while the server runs.
import type { StoreApi } from "zustand";

import { activeTab } from "../store/paneModel";
import type { AppState } from "../store/types";
import { api } from "./api";
import type { McpUiContext } from "./types";

export const kPushDelayMs = 250;

function contextOf(state: AppState): McpUiContext {
  return {
    active_pane: state.activePane,
    left_path: activeTab(state.panes.left).path,
    right_path: activeTab(state.panes.right).path,
    split_view: state.splitView,
    selected_paths: state.panes[state.activePane].selectedPaths,
  };
}

function keyOf(context: McpUiContext): string {
  return [
    context.active_pane,
    String(context.split_view),
    context.left_path,
    context.right_path,
    context.selected_paths.join(","),
  ].join("|");
}

/** Starts watching the store; the returned function stops it and drops a pending push. */
export function startMcpContextPush(store: Pick<StoreApi<AppState>, "subscribe">): () => void {
  let lastKey: string | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const unsubscribe = store.subscribe((state) => {
    if (!state.mcpStatus?.running) return;
    const context = contextOf(state);
    const key = keyOf(context);
    if (key === lastKey) return;
    lastKey = key;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      api.mcpUpdateUiContext(context).catch(() => {});
    }, kPushDelayMs);
  });
  return () => {
    unsubscribe();
    if (timer !== null) clearTimeout(timer);
  };
}
