// The 232 px navigation column: home and quick access, storage, devices,
// tags, workspaces and settings. Every action acts on the active pane.
import { Settings } from "lucide-react";

import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { kOpenMenuEvent } from "./MoreMenu";
import { NavItem } from "./NavItem";
import { DevicesSection, SpacesSection, TagsSection } from "./OrganizeSections";
import { QuickAccess } from "./QuickAccess";
import { StorageSection } from "./StorageSection";

export function Sidebar() {
  const location = useAppStore((s) => activeTab(s.panes[s.activePane]).path);
  return (
    <nav data-testid="sidebar" className="panel-side flex w-[232px] shrink-0 flex-col overflow-y-auto px-[10.5px] pb-2 select-none">
      <QuickAccess location={location} />
      <StorageSection location={location} />
      <DevicesSection location={location} />
      <div className="mt-3">
        <TagsSection location={location} />
        <SpacesSection location={location} />
      </div>
      <div className="mt-auto pt-3">
        <NavItem
          icon={<Settings size={16} />}
          label="Ajustes"
          onClick={() => window.dispatchEvent(new Event(kOpenMenuEvent))}
        />
      </div>
    </nav>
  );
}
