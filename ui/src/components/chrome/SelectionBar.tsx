// The floating bar shown over the panes while the active pane has a
// selection. Its buttons press the keys of the global shortcuts on the window.
import { ClipboardPaste, Copy, PenLine, Scissors, Trash2, type LucideIcon } from "lucide-react";

import { formatBytes } from "../../lib/format";
import { useAppStore, type AppState } from "../../store";

/** The total size of the selected files among all the pane's entries (folders add nothing). */
export function selectedFilesSize(s: AppState): number {
  const pane = s.panes[s.activePane];
  if (pane.selectedPaths.length === 0) return 0;
  const selected = new Set(pane.selectedPaths);
  let total = 0;
  for (const entry of pane.entries) if (!entry.is_dir && selected.has(entry.path)) total += entry.size;
  return total;
}

/** Whether the bar is shown: while the active pane has a selection. */
export function isSelectionBarShown(s: AppState): boolean {
  return s.panes[s.activePane].selectedPaths.length > 0;
}

/**
 * How far the bar reaches into a pane's list from its bottom edge, margin
 * included: it floats 38 px above the workspace's bottom and is 40 px tall,
 * and the list ends above the pane's 21 px footer.
 */
export const kSelectionBarListClearance = 38 + 40 - 21 + 8;

function press(key: string, ctrl = false): void {
  window.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey: ctrl, bubbles: true, cancelable: true }));
}

interface Action {
  label: string;
  Icon: LucideIcon;
  className?: string;
  run: () => void;
  onlySingle?: boolean;
}

const kActions: Action[] = [
  { label: "Copiar", Icon: Copy, className: "sp-primary", run: () => press("c", true) },
  { label: "Cortar", Icon: Scissors, run: () => press("x", true) },
  { label: "Pegar", Icon: ClipboardPaste, run: () => press("v", true) },
  { label: "Renombrar", Icon: PenLine, run: () => press("F2"), onlySingle: true },
  { label: "Eliminar", Icon: Trash2, className: "sp-danger", run: () => press("Delete") },
];

export function SelectionBar() {
  const count = useAppStore((s) => s.panes[s.activePane].selectedPaths.length);
  const size = useAppStore(selectedFilesSize);
  if (count === 0) return null;
  return (
    <div role="toolbar" aria-label="Acciones de selección" data-testid="selection-bar" className="sel-pill">
      <span className="sp-count">
        <b>{count}</b>
        <span className="sp-word">{count === 1 ? "seleccionado" : "seleccionados"}</span>
        {size > 0 && <span className="text-[var(--text-muted)]">{formatBytes(size)}</span>}
      </span>
      <span className="mx-1 h-[18px] w-px bg-[var(--border-strong)]" />
      {kActions
        .filter((action) => !action.onlySingle || count === 1)
        .map(({ label, Icon, className, run }) => (
          <button key={label} type="button" title={label} className={`sp-a ${className ?? ""}`} onClick={run}>
            <Icon size={14} />
            <span className="sp-label">{label}</span>
          </button>
        ))}
    </div>
  );
}
