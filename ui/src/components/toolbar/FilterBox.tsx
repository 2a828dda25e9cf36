// The pane's filter field, bound to the tab's filter text.
import { Funnel, X } from "lucide-react";
import { useEffect, useRef } from "react";

import type { PaneId } from "../../bridge/types";
import { isHomePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { filterBoxWidth } from "./toolbarRules";

/** The filter field of a toolbar `toolbarWidth` pixels wide. */
export function FilterBox({ paneId, toolbarWidth }: { paneId: PaneId; toolbarWidth: number }) {
  const tab = useAppStore((s) => activeTab(s.panes[paneId]));
  const setFilterText = useAppStore((s) => s.setFilterText);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const handleFocusFilter = () => {
      if (useAppStore.getState().activePane !== paneId) return;
      field.current?.focus();
      field.current?.select();
    };
    window.addEventListener("olvane:focus-filter", handleFocusFilter);
    return () => window.removeEventListener("olvane:focus-filter", handleFocusFilter);
  }, [paneId]);

  return (
    <div
      className="flex h-[24.5px] shrink-0 items-center gap-1.5 rounded-md border border-[var(--border-subtle)] bg-[var(--surface-hover)] px-2"
      style={{ width: filterBoxWidth(toolbarWidth) }}
    >
      <Funnel size={12} className="shrink-0 text-[var(--text-secondary)]" />
      <input
        ref={field}
        className="min-w-0 flex-1 bg-transparent text-[12px] outline-none"
        placeholder={isHomePath(tab.path) ? "Buscar en Inicio..." : "Buscar en esta carpeta..."}
        aria-label="Filtro"
        data-testid={`filter-${paneId}`}
        value={tab.filterText}
        onChange={(event) => setFilterText(paneId, event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          setFilterText(paneId, "");
          event.currentTarget.blur();
        }}
      />
      {tab.filterText !== "" && (
        <button type="button" title="Limpiar filtro" onClick={() => setFilterText(paneId, "")}>
          <X size={11} />
        </button>
      )}
    </div>
  );
}
