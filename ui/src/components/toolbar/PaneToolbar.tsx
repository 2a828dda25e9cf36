// The toolbar on top of a pane: the home variant, the full one, or the compact one.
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
import { addressOwnRow, filterBoxWidth } from "./toolbarRules";

export function PaneToolbar({ paneId, compact = false }: { paneId: PaneId; compact?: boolean }) {
  const path = useAppStore((s) => activeTab(s.panes[paneId]).path);
  const [width, measure] = useElementWidth(800);
  const home = isHomePath(path);
  const full = !compact && !home;
  // A narrow toolbar gives the address bar the top row alone: the buttons
  // lead the action row (or, compact, a row with the filter box) and the
  // filter box ends the category row.
  const ownRow = addressOwnRow(width);
  const filter = <FilterBox paneId={paneId} width={ownRow ? undefined : filterBoxWidth(width)} />;
  return (
    <div ref={measure} className="shrink-0 border-b border-[var(--border-subtle)]" data-testid={`toolbar-${paneId}`}>
      <span className="sr-only" data-testid={`pane-path-${paneId}`}>
        {path}
      </span>
      {home && !compact ? (
        <HomeSearchRow paneId={paneId} toolbarWidth={width} />
      ) : (
        // The address bar keeps its place in the tree as the row changes, so
        // that a resize never ends its edit mode.
        <div className="flex h-[38.5px] items-center gap-1 px-2">
          {!ownRow && <NavButtons paneId={paneId} toolbarWidth={width} />}
          <AddressBar paneId={paneId} />
          {!ownRow && filter}
        </div>
      )}
      {compact && ownRow && (
        <div className="flex h-[30px] items-center gap-1 px-2 pb-1">
          <NavButtons paneId={paneId} toolbarWidth={width} />
          {filter}
        </div>
      )}
      {full && <ActionRow paneId={paneId} width={width} navigation={ownRow} />}
      {full && (!isTagPath(path) || ownRow) && (
        <div className={`flex items-center gap-1 px-2 ${ownRow ? "h-[30px] pb-1" : "h-[24.5px]"}`}>
          {!isTagPath(path) && <CategoryChips paneId={paneId} toolbarWidth={width} />}
          {ownRow && filter}
        </div>
      )}
    </div>
  );
}
