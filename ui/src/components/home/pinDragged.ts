// Pins the paths of the internal drag to the home page: each as listed in the
// drag's source pane, or, when not listed there, as `isDirWhenUnlisted` says.
// The drag is forgotten afterwards.
import { useAppStore } from "../../store";

export function pinDraggedPaths(isDirWhenUnlisted: (path: string) => boolean): void {
  const store = useAppStore.getState();
  const drag = store.internalDragPaths;
  if (!drag) return;
  const entries = store.panes[drag.sourcePane].entries;
  for (const path of drag.paths) {
    const entry = entries.find((candidate) => candidate.path === path);
    if (entry) {
      const { name, is_dir, extension, category } = entry;
      store.pinToHomePage({ path, name, is_dir, extension, category });
    } else {
      store.pinToHomePage({ path, is_dir: isDirWhenUnlisted(path) });
    }
  }
  store.setInternalDragPaths(null);
}
