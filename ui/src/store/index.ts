// The application store: one record made from the slices, read with selectors
// through `useAppStore` and changed only through its actions.
import { create } from "zustand";

import { kSaveDelayMs, prefsOf, readPrefs, writePrefs, type Prefs } from "./prefs";
import { createOrganizeSlice } from "./slices/organize";
import { createPanesSlice } from "./slices/panes";
import { createSelectionSlice } from "./slices/selection";
import { createStartupSlice } from "./slices/startup";
import { createStatusSlice } from "./slices/status";
import { createTransfersSlice } from "./slices/transfers";
import { createUiSlice } from "./slices/ui";
import type { AppState } from "./types";

export type { AppState } from "./types";

const prefs = readPrefs();

export const useAppStore = create<AppState>()((...a) => ({
  ...createUiSlice(prefs)(...a),
  ...createPanesSlice(prefs)(...a),
  ...createSelectionSlice(...a),
  ...createTransfersSlice(...a),
  ...createOrganizeSlice(prefs)(...a),
  ...createStatusSlice(...a),
  ...createStartupSlice(...a),
}));

// Every change of a preference restarts the save timer; the save writes the
// state of the last change.
const kPrefFields: ReadonlyArray<keyof AppState> = [
  ...(Object.keys(prefs) as Array<keyof Prefs>).filter((key) => key !== "autoFolderSizesOptIn"),
  "autoFolderSizes",
] as Array<keyof AppState>;

let saveTimer: ReturnType<typeof setTimeout> | null = null;

useAppStore.subscribe((state, previous) => {
  if (!kPrefFields.some((key) => state[key] !== previous[key])) return;
  if (saveTimer !== null) clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    saveTimer = null;
    writePrefs(prefsOf(useAppStore.getState()));
  }, kSaveDelayMs);
});
