// The tab strip of a pane in split view.
import { House, Plus, X } from "lucide-react";

import type { PaneId } from "../../bridge/types";
import { isHomePath } from "../../lib/paths";
import { useAppStore } from "../../store";

export function PaneTabs({ pane }: { pane: PaneId }) {
  const tabs = useAppStore((s) => s.panes[pane].tabs);
  const activeTabId = useAppStore((s) => s.panes[pane].activeTabId);
  const isActivePane = useAppStore((s) => s.activePane === pane);
  const { selectTab, closeTab, addTab } = useAppStore.getState();
  return (
    <div className="flex h-[28px] shrink-0 items-center gap-1 overflow-x-auto px-2" role="tablist" data-testid={`tabs-${pane}`}>
      <span
        className={`size-[7px] shrink-0 rounded-full ${isActivePane ? "bg-[var(--accent)]" : "bg-[var(--text-muted)]"}`}
      />
      {tabs.map((tab) => {
        const active = tab.id === activeTabId;
        return (
          <div
            key={tab.id}
            role="tab"
            aria-selected={active}
            data-tab-path={tab.path}
            className={`group flex h-[21px] max-w-[140px] cursor-default items-center gap-1 rounded-md px-2 text-[11px] ${
              active ? "bg-[var(--surface-active)] ring-1 ring-[var(--border-subtle)]" : "text-[var(--text-secondary)] hover:bg-[var(--surface-hover)]"
            }`}
            onClick={() => selectTab(pane, tab.id)}
          >
            {isHomePath(tab.path) && <House size={11} className="shrink-0" />}
            <span className="truncate">{tab.title}</span>
            {tabs.length > 1 && !tab.pinned && (
              <button
                type="button"
                className="hidden shrink-0 group-hover:block"
                onClick={(event) => {
                  event.stopPropagation();
                  closeTab(pane, tab.id);
                }}
              >
                <X size={10} />
              </button>
            )}
          </div>
        );
      })}
      <button
        type="button"
        title="Nueva pestaña en este panel"
        className="shrink-0 rounded p-1 hover:bg-[var(--surface-hover)]"
        onClick={() => void addTab(pane)}
      >
        <Plus size={12} />
      </button>
    </div>
  );
}
