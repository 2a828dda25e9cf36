// The sort buttons over the details and compact views.
import { ArrowDown, ArrowUp } from "lucide-react";

import type { PaneId, SortKey } from "../../bridge/types";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { secondaryColumns } from "./entryRules";

interface Column {
  key: SortKey;
  label: string;
  className: string;
}

const kColumns: Column[] = [
  { key: "name", label: "Nombre ", className: "min-w-0 flex-1 overflow-hidden" },
  { key: "modified", label: "Modificado ", className: "w-[140px] shrink-0" },
  { key: "type", label: "Tipo ", className: "w-[70px] shrink-0" },
  { key: "size", label: "Tamaño", className: "w-[112px] shrink-0 justify-end" },
];

/** The sort buttons over a list `listWidth` pixels wide, with the columns its rows show. */
export function ColumnHeader({ pane, listWidth }: { pane: PaneId; listWidth: number }) {
  const tab = useAppStore((s) => activeTab(s.panes[pane]));
  const setSort = useAppStore((s) => s.setSort);
  const shown = secondaryColumns(listWidth);
  const Arrow = tab.sortDir === "asc" ? ArrowUp : ArrowDown;
  return (
    <div className="flex h-[24.5px] shrink-0 items-center gap-2 pr-[13px] pl-[39px] text-[11px] font-semibold text-[var(--text-secondary)]">
      {kColumns
        .filter((column) => column.key === "name" || shown[column.key as keyof typeof shown])
        .map((column) => {
          const active = tab.sortBy === column.key;
          const arrow = active && <Arrow size={11} className="text-[var(--accent,#8fa7c4)]" />;
          return (
            <button
              key={column.key}
              type="button"
              data-sort={column.key}
              aria-sort={active ? (tab.sortDir === "asc" ? "ascending" : "descending") : "none"}
              className={`flex items-center gap-1 whitespace-pre ${column.className}`}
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
