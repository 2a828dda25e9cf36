// The bar under the workspace that tells what is selected.
import { useAppStore } from "../../store";

export function SelectionBar() {
  const count = useAppStore((s) => s.panes[s.activePane].selectedPaths.length);
  if (count === 0) return null;
  return (
    <div data-testid="selection-bar" className="px-3 py-1 text-xs text-[var(--text-secondary)]">
      {count} seleccionado(s)
    </div>
  );
}
