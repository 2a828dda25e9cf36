// The pane's filter field, bound to the tab's filter text.
import { Funnel, X } from "lucide-react";
import { useCallback, useEffect, useRef } from "react";

import type { PaneId } from "../../bridge/types";
import { isHomePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { useElementWidth } from "../panes/useElementWidth";
import { textWidth } from "./textWidth";

const kShortPlaceholder = "Buscar...";

/** The placeholder that fits a field `width` pixels wide: the full one, else a short one. */
function placeholderFor(full: string, field: HTMLInputElement | null, width: number): string {
  if (!field || width === 0) return full;
  return textWidth(full, field) <= width ? full : kShortPlaceholder;
}

/** The filter field, `width` pixels wide, or without a width taking the rest of its row. */
export function FilterBox({ paneId, width }: { paneId: PaneId; width?: number }) {
  const tab = useAppStore((s) => activeTab(s.panes[paneId]));
  const setFilterText = useAppStore((s) => s.setFilterText);
  const field = useRef<HTMLInputElement | null>(null);
  const [fieldWidth, measureField] = useElementWidth(0);
  const holdField = useCallback(
    (element: HTMLInputElement | null) => {
      field.current = element;
      measureField(element);
    },
    [measureField],
  );
  const placeholder = placeholderFor(
    isHomePath(tab.path) ? "Buscar en Inicio..." : "Buscar en esta carpeta...",
    field.current,
    fieldWidth,
  );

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
        ref={holdField}
        className="min-w-0 flex-1 bg-transparent text-[12px] outline-none"
        placeholder={placeholder}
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
