// Drops of an internal drag on a sidebar entry: "Inicio" pins, any other
// entry copies (Ctrl held) or moves the dragged paths into its folder.
import { useAppStore } from "../../store";
import { pinDraggedPaths } from "../home/pinDragged";

export type SidebarDropTarget = { kind: "home" } | { kind: "folder"; path: string };

export function dropOnSidebar(target: SidebarDropTarget, ctrl: boolean): void {
  const store = useAppStore.getState();
  const drag = store.internalDragPaths;
  if (!drag) return;
  if (target.kind === "home") {
    pinDraggedPaths(() => false);
    return;
  }
  void store.enqueueTransfer(ctrl ? "copy" : "move", drag.paths, target.path);
  store.setInternalDragPaths(null);
}
