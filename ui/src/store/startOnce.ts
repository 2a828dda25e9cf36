// Starts the application (initApp) once per page load.
import { useAppStore } from ".";

let started = false;

export function startAppOnce(): void {
  if (started) return;
  started = true;
  void useAppStore.getState().initApp();
}
