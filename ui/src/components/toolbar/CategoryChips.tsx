// The category filter chips of a pane.
import type { PaneId } from "../../bridge/types";
import type { CategoryFilter } from "../../lib/categories";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";

const kChips: Array<[CategoryFilter, string]> = [
  ["all", "Todos"],
  ["folder", "Carpetas"],
  ["image", "Imágenes"],
  ["document", "Docs"],
  ["code", "Código"],
  ["media", "Media"],
  ["archive", "ZIP"],
];

export function CategoryChips({ paneId }: { paneId: PaneId }) {
  const current = useAppStore((s) => activeTab(s.panes[paneId]).categoryFilter);
  const setCategoryFilter = useAppStore((s) => s.setCategoryFilter);
  const chosen = kChips.some(([id]) => id === current) ? current : "all";
  return (
    <div className="flex h-[24.5px] items-center gap-1 px-2">
      <span className="mr-1 text-[10px] text-[var(--text-secondary)] uppercase">Filtro:</span>
      {kChips.map(([id, label]) => (
        <button
          key={id}
          type="button"
          data-chip={id}
          aria-pressed={id === chosen}
          className={`rounded-full px-2 text-[11px] ${
            id === chosen ? "bg-[var(--surface-active)] text-[var(--text-primary)]" : "text-[var(--text-secondary)] hover:bg-[var(--surface-hover)]"
          }`}
          onClick={() => setCategoryFilter(paneId, id)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
