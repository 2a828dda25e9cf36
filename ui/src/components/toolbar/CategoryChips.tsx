// The category filter of a pane: a row of chips, or, in a toolbar too narrow
// for the row, one button naming the chosen category that opens the list.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { Check, ChevronDown } from "lucide-react";

import type { PaneId } from "../../bridge/types";
import type { CategoryFilter } from "../../lib/categories";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { showsCategoryRow } from "./toolbarRules";

const kChips: Array<[CategoryFilter, string]> = [
  ["all", "Todos"],
  ["folder", "Carpetas"],
  ["image", "Imágenes"],
  ["document", "Docs"],
  ["code", "Código"],
  ["media", "Media"],
  ["archive", "ZIP"],
];

function ChipMenu({ paneId, chosen }: { paneId: PaneId; chosen: CategoryFilter }) {
  const label = kChips.find(([id]) => id === chosen)?.[1];
  return (
    <Menu.Root modal={false}>
      <Menu.Trigger asChild>
        <button
          type="button"
          data-testid={`chip-menu-${paneId}`}
          className="flex items-center gap-1 rounded-full bg-[var(--surface-active)] px-2 text-[11px] text-[var(--text-primary)]"
        >
          {label}
          <ChevronDown size={11} />
        </button>
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content
          align="start"
          sideOffset={4}
          className="pop-in z-50 min-w-[140px] rounded-[10px] border border-[var(--border-strong)] bg-[var(--surface-card)] p-1 shadow-2xl"
        >
          {kChips.map(([id, text]) => (
            <Menu.Item
              key={id}
              data-chip={id}
              onSelect={() => useAppStore.getState().setCategoryFilter(paneId, id)}
              className="flex h-[26px] cursor-default items-center gap-2 rounded-[6px] px-2 text-[12px] text-[var(--text-secondary)] outline-none data-[highlighted]:bg-[var(--surface-hover)] data-[highlighted]:text-[var(--text-primary)]"
            >
              <span className="flex-1">{text}</span>
              {id === chosen && <Check size={12} className="text-[var(--accent)]" aria-label="activado" />}
            </Menu.Item>
          ))}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}

/** The category chips of a toolbar `toolbarWidth` pixels wide, for the category row. */
export function CategoryChips({ paneId, toolbarWidth }: { paneId: PaneId; toolbarWidth: number }) {
  const current = useAppStore((s) => activeTab(s.panes[paneId]).categoryFilter);
  const setCategoryFilter = useAppStore((s) => s.setCategoryFilter);
  const chosen = kChips.some(([id]) => id === current) ? (current as CategoryFilter) : "all";
  return (
    <>
      <span className="mr-1 shrink-0 text-[10px] text-[var(--text-secondary)] uppercase">Filtro:</span>
      {showsCategoryRow(toolbarWidth) ? (
        kChips.map(([id, label]) => (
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
        ))
      ) : (
        <ChipMenu paneId={paneId} chosen={chosen} />
      )}
    </>
  );
}
