// The sort buttons over the details and compact views.
import { ArrowDown, ArrowUp } from "lucide-react";

import type { PaneId, SortKey } from "../../bridge/types";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { useWindowWidth } from "./useElementWidth";

interface Column {
  key: SortKey;
  label: string;
  className: string;
  minWindow: number;
}

const kColumns: Column[] = [
  { key: "name", label: "Nombre ", className: "min-w-0 flex-1", minWindow: 0 },
  { key: "modified", label: "Modificado ", className: "w-[140px]", minWindow: 640 },
  { key: "type", label: "Tipo ", className: "w-[70px]", minWindow: 768 },
  { key: "size", label: "Tamaño", className: "w-[112px] justify-end", minWindow: 0 },
];

export function ColumnHeader({ pane }: { pane: PaneId }) {
  const tab = useAppStore((s) => activeTab(s.panes[pane]));
  const setSort = useAppStore((s) => s.setSort);
  const windowWidth = useWindowWidth();
  const Arrow = tab.sortDir === "asc" ? ArrowUp : ArrowDown;
  return (
    <div className="flex h-[24.5px] shrink-0 items-center gap-2 pr-[13px] pl-[39px] text-[11px] font-semibold text-[var(--text-secondary)]">
      {kColumns
        .filter((column) => windowWidth >= column.minWindow)
        .map((column) => {
          const active = tab.sortBy === column.key;
          const arrow = active && <Arrow size={11} className="text-[var(--accent,#8fa7c4)]" />;
          return (
            <button
              key={column.key}
              type="button"
              data-sort={column.key}
              aria-sort={active ? (tab.sortDir === "asc" ? "ascending" : "descending") : "none"}
              className={`flex shrink-0 items-center gap-1 whitespace-pre ${column.className}`}
              onClick={() => setSort(pane, column.key)}
            >
              {column.key === "size" && arrow}
              {column.label}
              {column.key !== "size" && arrow}
            </button>
          );
        })}
    </div>
  );
}
