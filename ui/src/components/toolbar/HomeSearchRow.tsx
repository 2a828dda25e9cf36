// The toolbar of the home page: back and forward, one large search field, split view.
import { Columns2 } from "lucide-react";
import { useEffect, useRef } from "react";

import type { PaneId } from "../../bridge/types";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { BackForward } from "./NavButtons";
import { ToolButton } from "./ToolButton";

const kSearchSeedKey = "olvane:search-seed";
// A narrow toolbar keeps the field usable: the split button loses its label,
// then the field its key hint.
const kLabelFrom = 400;
const kHintFrom = 300;

export function HomeSearchRow({ paneId, toolbarWidth }: { paneId: PaneId; toolbarWidth: number }) {
  const text = useAppStore((s) => activeTab(s.panes[paneId]).filterText);
  const setFilterText = useAppStore((s) => s.setFilterText);
  const field = useRef<HTMLInputElement>(null);

  // The home page's one field takes both the filter and a typed path.
  useEffect(() => {
    const handleFocusField = () => {
      if (useAppStore.getState().activePane !== paneId) return;
      field.current?.focus();
      field.current?.select();
    };
    window.addEventListener("olvane:focus-filter", handleFocusField);
    window.addEventListener("olvane:focus-address", handleFocusField);
    return () => {
      window.removeEventListener("olvane:focus-filter", handleFocusField);
      window.removeEventListener("olvane:focus-address", handleFocusField);
    };
  }, [paneId]);

  const submit = () => {
    const query = text.trim();
    if (query === "") return;
    const store = useAppStore.getState();
    store.setFilterText(paneId, "");
    if (/^([a-z]:|\\\\)/i.test(query)) {
      void store.navigate(paneId, query.length === 2 ? `${query}\\` : query);
      return;
    }
    sessionStorage.setItem(kSearchSeedKey, query);
    store.setSearchModalOpen(true);
  };

  const label = "Buscar archivos, carpetas o escribir una ruta";
  return (
    <div className="flex h-[38.5px] items-center gap-1 px-2">
      <BackForward paneId={paneId} />
      <div className="flex h-[28px] min-w-0 flex-1 items-center rounded-lg border border-[var(--border-subtle)] bg-[var(--surface-hover)] px-3">
        <input
          ref={field}
          className="min-w-0 flex-1 bg-transparent text-[13px] outline-none"
          placeholder={label}
          aria-label={label}
          value={text}
          onChange={(event) => setFilterText(paneId, event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") submit();
            if (event.key === "Escape") {
              setFilterText(paneId, "");
              event.currentTarget.blur();
            }
          }}
        />
        {toolbarWidth >= kHintFrom && (
          <span className="ml-2 shrink-0 text-[10px] text-[var(--text-secondary)]">
            {text !== "" ? "Enter: buscar en todo" : "Ctrl F"}
          </span>
        )}
      </div>
      <ToolButton
        title="Panel Dual / Vista dividida (F3)"
        label={toolbarWidth >= kLabelFrom ? "Dos paneles" : undefined}
        onClick={() => useAppStore.getState().toggleSplitView()}
      >
        <Columns2 size={13} />
      </ToolButton>
    </div>
  );
}
