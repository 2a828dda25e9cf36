// The one store record: the union of the slices in store/slices/.
import type { StoreApi } from "zustand";

import type { OrganizeSlice } from "./slices/organize";
import type { PanesSlice } from "./slices/panes";
import type { SelectionSlice } from "./slices/selection";
import type { StartupSlice } from "./slices/startup";
import type { StatusSlice } from "./slices/status";
import type { TransfersSlice } from "./slices/transfers";
import type { UiSlice } from "./slices/ui";

export type AppState = UiSlice &
  PanesSlice &
  SelectionSlice &
  TransfersSlice &
  OrganizeSlice &
  StatusSlice &
  StartupSlice;

export type SetState = StoreApi<AppState>["setState"];
export type GetState = StoreApi<AppState>["getState"];
