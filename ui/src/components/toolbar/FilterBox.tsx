// The pane's filter field, bound to the tab's filter text.
import { Funnel, X } from "lucide-react";
import { useEffect, useRef } from "react";

import type { PaneId } from "../../bridge/types";
import { isHomePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";

/** The filter field, `width` pixels wide, or without a width taking the rest of its row. */
export function FilterBox({ paneId, width }: { paneId: PaneId; width?: number }) {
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
      className={`flex h-[24.5px] items-center gap-1.5 rounded-md border border-[var(--border-subtle)] bg-[var(--surface-hover)] px-2 ${
        width === undefined ? "min-w-0 flex-1" : "shrink-0"
      }`}
      style={{ width }}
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
