// The tab strip of a pane.
import type { PaneId } from "../../bridge/types";
import { useAppStore } from "../../store";

export function PaneTabs({ pane }: { pane: PaneId }) {
  const tabs = useAppStore((s) => s.panes[pane].tabs);
  const activeTabId = useAppStore((s) => s.panes[pane].activeTabId);
  const selectTab = useAppStore((s) => s.selectTab);
  return (
    <div className="flex gap-1 overflow-x-auto px-2 pt-1" role="tablist" data-testid={`tabs-${pane}`}>
      {tabs.map((tab) => (
        <button
          key={tab.id}
          role="tab"
          aria-selected={tab.id === activeTabId}
          data-tab-path={tab.path}
          className={`max-w-48 truncate rounded-t px-3 py-1 text-xs ${
            tab.id === activeTabId ? "bg-white/10" : "text-[var(--text-secondary)]"
          }`}
          onClick={() => selectTab(pane, tab.id)}
        >
          {tab.title}
        </button>
      ))}
    </div>
  );
}
