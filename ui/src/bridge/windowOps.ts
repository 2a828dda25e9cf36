// The window operations of the desktop shell that the page's own title bar
// and resize borders use. Outside the desktop window (the loopback bridge)
// they are refused; every failure is ignored.
import { invoke, listen } from "./transport";

export type ResizeDirection =
  | "North"
  | "South"
  | "West"
  | "East"
  | "NorthWest"
  | "NorthEast"
  | "SouthWest"
  | "SouthEast";

const op = (name: string, args: Record<string, unknown> = {}) => invoke<unknown>(`plugin:window|${name}`, args);
const quietly = (call: Promise<unknown>) => void call.catch(() => {});

export const windowOps = {
  isMaximized: () => op("is_maximized").then((value) => value === true, () => false),
  minimize: () => quietly(op("minimize")),
  toggleMaximize: () => quietly(op("toggle_maximize")),
  close: () => quietly(op("close")),
  startDragging: () => quietly(op("start_dragging")),
  startResizeDragging: (direction: ResizeDirection) => quietly(op("start_resize_dragging", { direction })),
  /** Calls `handler` after every change of the window's size; returns the unsubscribe. */
  onResized: (handler: () => void) => listen("window-resized", handler),
};
