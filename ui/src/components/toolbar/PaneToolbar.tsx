// The toolbar on top of a pane: the home variant, or the full one with its
// action row and, except in tag views, its category row.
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

/**
 * The toolbar of a pane. It draws the same rows whether its pane is the
 * active one or not, so that making a pane active never moves the rows of its
 * list under the pointer; `dimmed`, for the inactive pane of a split view,
 * only fades the action and category rows.
 */
export function PaneToolbar({ paneId, dimmed = false }: { paneId: PaneId; dimmed?: boolean }) {
  const path = useAppStore((s) => activeTab(s.panes[paneId]).path);
  const [width, measure] = useElementWidth(800);
  const home = isHomePath(path);
  // A narrow toolbar gives the address bar the top row alone: the buttons
  // lead the action row and the filter box ends the category row.
  const ownRow = addressOwnRow(width);
  const filter = <FilterBox paneId={paneId} width={ownRow ? undefined : filterBoxWidth(width)} />;
  return (
    <div ref={measure} className="shrink-0 border-b border-[var(--border-subtle)]" data-testid={`toolbar-${paneId}`}>
      <span className="sr-only" data-testid={`pane-path-${paneId}`}>
        {path}
      </span>
      {home ? (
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
      {!home && (
        <div className={dimmed ? "opacity-50 transition-opacity hover:opacity-100" : undefined}>
          <ActionRow paneId={paneId} width={width} navigation={ownRow} />
          {(!isTagPath(path) || ownRow) && (
            <div className={`flex items-center gap-1 px-2 ${ownRow ? "h-[30px] pb-1" : "h-[24.5px]"}`}>
              {!isTagPath(path) && <CategoryChips paneId={paneId} toolbarWidth={width} />}
              {ownRow && filter}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
