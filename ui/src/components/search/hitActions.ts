// What the instant search does with a hit: open it, go to its folder, or
// preview it under the search.
import { api } from "../../bridge/api";
import type { SearchHit } from "../../bridge/types";
import { parentOf } from "../../lib/paths";
import { useAppStore } from "../../store";
import { focusIndexOf } from "../panes/entryRules";

/** A folder opens in the active pane; a file opens with its program. */
export function openHit(hit: SearchHit): void {
  const store = useAppStore.getState();
  store.setSearchModalOpen(false);
  if (hit.is_dir) {
    void store.navigate(store.activePane, hit.path);
    return;
  }
  api.openEntry(hit.path).catch((error) => store.pushToast(String(error), "error"));
}

/** Shows a folder hit, or a file hit selected in its folder. */
export async function goToHit(hit: SearchHit): Promise<void> {
  const store = useAppStore.getState();
  store.setSearchModalOpen(false);
  const pane = store.activePane;
  if (hit.is_dir) {
    await store.navigate(pane, hit.path);
    return;
  }
  await store.navigate(pane, hit.parent || parentOf(hit.path) || hit.path);
  // Focusing its row scrolls it into view, as a selection by keyboard does.
  const now = useAppStore.getState();
  now.setSelection(pane, [hit.path], focusIndexOf(now.panes[pane], hit.path));
}

export function previewHit(hit: SearchHit): void {
  useAppStore.getState().setQuickLookPath(hit.path);
}

/** Indexes `roots` unless there are none; a refusal becomes an error toast. */
export function startIndex(roots: string[]): void {
  if (roots.length === 0) return;
  const store = useAppStore.getState();
  api
    .startSearchIndex(roots, store.indexStatus?.mft_available ?? false)
    .catch((error) => store.pushToast(String(error), "error"));
}
