// The home page: pins, latest downloads and recently used items, narrowed live
// by the pane's home search field.
import { useEffect } from "react";

import type { PaneId } from "../../bridge/types";
import { useAppStore } from "../../store";
import { DownloadsSection } from "./DownloadsSection";
import { PinnedSection } from "./PinnedSection";
import { RecentSection } from "./RecentSection";

export function HomeView({ paneId, filterText }: { paneId: PaneId; filterText: string }) {
  useEffect(() => {
    // Each showing asks once when nothing is loaded; the back end may answer from its cache.
    const s = useAppStore.getState();
    if (s.homeActivity === null && !s.homeActivityLoading) void s.refreshHomeActivity();
  }, []);
  // Positioned, so that it paints as a layer of its own even when the lists
  // are too short to scroll: typing in the search field above does not repaint it.
  return (
    <div
      data-testid={`home-${paneId}`}
      className="relative flex min-h-0 flex-1 flex-col gap-[28px] overflow-y-auto px-[35px] pt-[21px] pb-[28px] select-none"
    >
      <PinnedSection paneId={paneId} filterText={filterText} />
      <DownloadsSection paneId={paneId} filterText={filterText} />
      <RecentSection paneId={paneId} filterText={filterText} />
    </div>
  );
}
