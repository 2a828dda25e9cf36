// The active pane's tabs in the title bar, with their right-click menu.
import { House, Pin, X } from "lucide-react";
import { useEffect, useState, type MouseEvent } from "react";

import { isHomePath } from "../../lib/paths";
import { useAppStore } from "../../store";

interface TabMenu {
  x: number;
  y: number;
  tabId: string;
}

function TabMenuCard({ menu, close }: { menu: TabMenu; close: () => void }) {
  const pane = useAppStore((s) => s.activePane);
  const { duplicateTab, togglePinTab, closeTab } = useAppStore.getState();
  useEffect(() => {
    // Any click anywhere closes the menu, after an item has acted.
    const onClick = () => close();
    window.addEventListener("click", onClick);
    return () => window.removeEventListener("click", onClick);
  }, [close]);
  const item = "flex w-full items-center rounded-md px-2.5 py-1.5 text-left text-[12.5px] hover:bg-[var(--surface-hover)]";
  return (
    <div
      role="menu"
      data-no-drag="true"
      data-testid="tab-menu"
      className="pop-in fixed z-50 w-[154px] rounded-[10px] border border-[var(--border-strong)] bg-[var(--surface-elevated)] p-1 shadow-xl"
      style={{ left: menu.x, top: menu.y }}
    >
      <button type="button" role="menuitem" className={item} onClick={() => duplicateTab(pane, menu.tabId)}>
        Duplicar pestaña
      </button>
      <button type="button" role="menuitem" className={item} onClick={() => togglePinTab(pane, menu.tabId)}>
        Fijar / Desfijar
      </button>
      <button
        type="button"
        role="menuitem"
        className={`${item} text-[var(--danger)]`}
        onClick={() => closeTab(pane, menu.tabId)}
      >
        Cerrar pestaña
      </button>
    </div>
  );
}

export function TitleTabs() {
  const pane = useAppStore((s) => s.activePane);
  const tabs = useAppStore((s) => s.panes[s.activePane].tabs);
  const activeTabId = useAppStore((s) => s.panes[s.activePane].activeTabId);
  const [menu, setMenu] = useState<TabMenu | null>(null);
  const { selectTab, closeTab } = useAppStore.getState();

  const onMouseDown = (tabId: string) => (event: MouseEvent) => {
    if (event.button === 1) {
      event.preventDefault();
      closeTab(pane, tabId);
    }
  };
  const onContextMenu = (tabId: string) => (event: MouseEvent) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, tabId });
  };

  return (
    <div
      role="tablist"
      data-no-drag="true"
      data-testid="title-tabs"
      className="flex min-w-0 shrink items-center gap-1 overflow-x-auto [scrollbar-width:none]"
    >
      {tabs.map((tab) => {
        const active = tab.id === activeTabId;
        return (
          <div
            key={tab.id}
            role="tab"
            aria-selected={active}
            title={tab.path}
            data-tab-path={tab.path}
            className={`group flex h-[31.5px] max-w-[210px] min-w-[96px] shrink-0 cursor-default items-center gap-1.5 rounded-[7px] px-2.5 text-[12.25px] ${
              active
                ? "bg-[var(--surface-elevated)] text-[var(--text-primary)] shadow-sm"
                : "text-[var(--text-muted)] hover:bg-[var(--surface-hover)]"
            }`}
            onClick={() => selectTab(pane, tab.id)}
            onMouseDown={onMouseDown(tab.id)}
            onContextMenu={onContextMenu(tab.id)}
          >
            {tab.pinned && <Pin size={11} className="shrink-0" />}
            {isHomePath(tab.path) && <House size={12} className="shrink-0" />}
            <span className="min-w-0 flex-1 truncate">{tab.title}</span>
            {!tab.pinned && tabs.length > 1 && (
              <button
                type="button"
                title="Cerrar pestaña (Ctrl+W)"
                aria-label="Cerrar pestaña"
                className="invisible shrink-0 rounded p-0.5 group-hover:visible hover:bg-[var(--surface-active)]"
                onClick={(event) => {
                  event.stopPropagation();
                  closeTab(pane, tab.id);
                }}
              >
                <X size={11} />
              </button>
            )}
          </div>
        );
      })}
      {menu && <TabMenuCard menu={menu} close={() => setMenu(null)} />}
    </div>
  );
}
