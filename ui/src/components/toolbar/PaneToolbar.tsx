// The toolbar on top of a pane: the home variant, the full one, or the compact top row.
import type { PaneId } from "../../bridge/types";
import { isHomePath, isTagPath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { useElementWidth } from "../panes/useElementWidth";
import { ActionRow } from "./ActionRow";
import { AddressBar } from "./AddressBar";
import { CategoryChips } from "./CategoryChips";
import { FilterBox } from "./FilterBox";
import { HomeSearchRow } from "./HomeSearchRow";
import { NavButtons } from "./NavButtons";

export function PaneToolbar({ paneId, compact = false }: { paneId: PaneId; compact?: boolean }) {
  const path = useAppStore((s) => activeTab(s.panes[paneId]).path);
  const [width, measure] = useElementWidth(800);
  const home = isHomePath(path);
  return (
    <div ref={measure} className="shrink-0 border-b border-[var(--border-subtle)]" data-testid={`toolbar-${paneId}`}>
      <span className="sr-only" data-testid={`pane-path-${paneId}`}>
        {path}
      </span>
      {home && !compact ? (
        <HomeSearchRow paneId={paneId} />
      ) : (
        <div className="flex h-[38.5px] items-center gap-1 px-2">
          <NavButtons paneId={paneId} toolbarWidth={width} />
          <AddressBar paneId={paneId} />
          <FilterBox paneId={paneId} toolbarWidth={width} />
        </div>
      )}
      {!compact && !home && <ActionRow paneId={paneId} width={width} />}
      {!compact && !home && !isTagPath(path) && <CategoryChips paneId={paneId} toolbarWidth={width} />}
    </div>
  );
}
