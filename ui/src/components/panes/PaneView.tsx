// One pane: its tabs, where it is, and what it lists.
import { useMemo } from "react";

import type { PaneId } from "../../bridge/types";
import { matchesCategoryFilter } from "../../lib/categories";
import { isHomePath, wordMatcher } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { EntryList } from "./EntryList";
import { PaneTabs } from "./PaneTabs";

export function PaneView({ pane }: { pane: PaneId }) {
  const state = useAppStore((s) => s.panes[pane]);
  const isActive = useAppStore((s) => s.activePane === pane);
  const setActivePane = useAppStore((s) => s.setActivePane);
  const tab = activeTab(state);
  const visible = useMemo(() => {
    const matches = wordMatcher(tab.filterText);
    if (tab.categoryFilter === "all" && tab.filterText.trim() === "") return state.entries;
    return state.entries.filter((entry) => matchesCategoryFilter(entry, tab.categoryFilter) && matches(entry.name));
  }, [state.entries, tab.filterText, tab.categoryFilter]);

  return (
    <section
      className={`flex min-w-0 flex-1 flex-col border-white/8 ${isActive ? "is-active" : ""}`}
      data-testid={`pane-${pane}`}
      onMouseDown={() => !isActive && setActivePane(pane)}
    >
      <PaneTabs pane={pane} />
      <div className="flex items-center gap-2 px-3 py-1 text-xs text-[var(--text-secondary)]">
        <span data-testid={`pane-path-${pane}`} className="truncate">
          {tab.path}
        </span>
        {state.loading && <span data-testid={`pane-loading-${pane}`}>…</span>}
      </div>
      {state.error !== null && (
        <p data-testid={`pane-error-${pane}`} className="px-3 py-2 text-sm text-red-400">
          {state.error}
        </p>
      )}
      {isHomePath(tab.path) ? (
        <div data-testid={`home-${pane}`} className="flex-1 p-4 text-sm text-[var(--text-secondary)]">
          Inicio
        </div>
      ) : (
        <EntryList pane={pane} entries={visible} />
      )}
      <footer className="px-3 py-1 text-xs text-[var(--text-secondary)]" data-testid={`pane-footer-${pane}`}>
        {state.totalDirs} carpetas · {state.totalFiles} archivos
      </footer>
    </section>
  );
}
