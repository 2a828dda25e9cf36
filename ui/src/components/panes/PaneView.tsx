// One pane: its tab strip, toolbar, the home page or the entry views, and its footer.
import { type KeyboardEvent, useEffect, useMemo, useRef } from "react";

import type { PaneId } from "../../bridge/types";
import { isHomePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { HomeView } from "../home/HomeView";
import { PaneToolbar } from "../toolbar/PaneToolbar";
import { ColumnHeader } from "./ColumnHeader";
import { EntryList } from "./EntryList";
import { gridColumns, visibleEntries } from "./entryRules";
import { PaneEmpty, PaneError } from "./PaneStates";
import { PaneFooter } from "./PaneFooter";
import { PaneTabs } from "./PaneTabs";
import { useDeepFilter } from "./useDeepFilter";
import { useElementWidth } from "./useElementWidth";
import { usePaneKeys } from "./usePaneKeys";

export function PaneView({ pane }: { pane: PaneId }) {
  const state = useAppStore((s) => s.panes[pane]);
  const splitView = useAppStore((s) => s.splitView);
  const isActive = useAppStore((s) => s.activePane === pane);
  const quickLookPath = useAppStore((s) => s.quickLookPath);
  // The list's own content width lays out its rows, the column header and
  // the grid, and gives the Down arrow its step: one width for all of them.
  const [listWidth, measureList] = useElementWidth(800);
  const tab = activeTab(state);
  const onHome = isHomePath(tab.path);
  const deep = useDeepFilter(tab.filterText, tab.path, onHome);
  const visible = useMemo(
    () => visibleEntries(state.entries, tab.filterText, tab.categoryFilter, deep.results),
    [state.entries, tab.filterText, tab.categoryFilter, deep.results],
  );
  const handleKeyDown = usePaneKeys(pane, visible, tab.viewMode === "grid" ? gridColumns(listWidth) : 1);
  // The list's keys come from the pane itself or its body; a key on a toolbar
  // control, or in a menu it opened (which reaches the pane through the React
  // tree only), is that control's.
  const body = useRef<HTMLDivElement>(null);
  const handlePaneKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.target === event.currentTarget || body.current?.contains(event.target as Node)) handleKeyDown(event);
  };

  // Quick Look follows a single selected file of the active pane when the
  // selection moves; a preview opened elsewhere (the search, the duplicates)
  // of a file that is not selected stays on that file.
  const single = state.selectedPaths.length === 1 ? state.selectedPaths[0] : null;
  const followed = useRef(single);
  useEffect(() => {
    const moved = followed.current !== single;
    followed.current = single;
    if (!moved || quickLookPath === null || !isActive || single === null || single === quickLookPath) return;
    const entry = visible.find((candidate) => candidate.path === single);
    if (entry && !entry.is_dir) useAppStore.getState().setQuickLookPath(entry.path);
  }, [quickLookPath, isActive, single, visible]);

  let content;
  if (onHome) {
    content = <HomeView paneId={pane} filterText={tab.filterText} />;
  } else if (state.error !== null) {
    content = <PaneError pane={pane} path={tab.path} error={state.error} />;
  } else if (visible.length === 0 && !state.loading) {
    content = <PaneEmpty pane={pane} filterText={tab.filterText} deepRunning={deep.running} />;
  } else {
    content = (
      <>
        {tab.viewMode !== "grid" && <ColumnHeader pane={pane} listWidth={listWidth} />}
        <EntryList
          pane={pane}
          entries={visible}
          mode={tab.viewMode}
          folder={tab.path}
          filterText={tab.filterText}
          width={listWidth}
          measure={measureList}
        />
      </>
    );
  }

  return (
    <section
      tabIndex={0}
      className={`panel relative flex min-w-0 flex-1 flex-col outline-none ${
        splitView && isActive ? "pane-active" : ""
      } ${splitView && !isActive ? "opacity-90" : ""}`}
      data-testid={`pane-${pane}`}
      // The pane becomes active as a click in it ends, in the same update as
      // the selection that click makes: the inspector, drawn while the active
      // pane has a selection, would otherwise leave between the press and the
      // release and widen the panes under the pointer.
      onClickCapture={() => !isActive && useAppStore.getState().setActivePane(pane)}
      onKeyDown={handlePaneKeyDown}
    >
      {splitView && <PaneTabs pane={pane} />}
      <PaneToolbar paneId={pane} dimmed={splitView && !isActive} />
      <div ref={body} className="flex min-h-0 flex-1 flex-col">
        {content}
      </div>
      <PaneFooter pane={pane} visible={visible} deepRunning={deep.running} />
    </section>
  );
}
