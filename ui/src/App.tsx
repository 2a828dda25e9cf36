// The application root: start-up, the fixed window layout, the lazily loaded
// dialogs and panels, and the dialog host.
import { Suspense, useEffect, useState } from "react";

import { kResizeEdge, ResizeBorders } from "./components/chrome/ResizeBorders";
import { SelectionBar } from "./components/chrome/SelectionBar";
import { Sidebar } from "./components/chrome/Sidebar";
import { TitleBar } from "./components/chrome/TitleBar";
import { useMaximized } from "./components/chrome/useMaximized";
import { PaneView } from "./components/panes/PaneView";
import { DialogHost } from "./components/panels/DialogHost";
import { keptPanelsLoaded, kInspectorCode, kLazyPanels } from "./components/panels/lazyPanels";
import { whenIdleAfterFirstPaint } from "./components/panels/preloadable";
import { TooltipLayer } from "./components/tooltip/TooltipLayer";
import { useAppBootstrap } from "./components/useAppBootstrap";
import { useAppStore, type AppState } from "./store";

const InspectorPanel = kInspectorCode.Component;

function selectShowInspector(s: AppState): boolean {
  if (!s.inspectorOpen) return false;
  if (s.panes[s.activePane].selectedPaths.length > 0) return true;
  return s.operations.some((op) => op.status === "running" || op.status === "queued" || op.status === "paused");
}

/** False until the panels kept drawn can be mounted without waiting for their code. */
function useKeptPanelsReady(): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let live = true;
    const endWait = whenIdleAfterFirstPaint(() => void keptPanelsLoaded().then(() => live && setReady(true)));
    return () => {
      live = false;
      endWait();
    };
  }, []);
  return ready;
}

function LazyPanels() {
  // One string of flags keeps the subscription to a comparable value.
  const open = useAppStore((s) => kLazyPanels.map((panel) => (panel.isOpen(s) ? "1" : "0")).join(""));
  const keptReady = useKeptPanelsReady();
  return (
    <Suspense fallback={null}>
      {kLazyPanels.map(({ name, code, keptDrawn }, index) =>
        open[index] === "1" || (keptDrawn && keptReady) ? (
          <code.Component key={name} name={name} open={open[index] === "1"} />
        ) : null,
      )}
    </Suspense>
  );
}

export function App() {
  useAppBootstrap();
  const sidebarOpen = useAppStore((s) => s.sidebarOpen);
  const splitView = useAppStore((s) => s.splitView);
  const showInspector = useAppStore(selectShowInspector);
  const maximized = useMaximized();
  return (
    <div className="flex h-full flex-col bg-[var(--mica-tint)] text-[var(--text-primary)]">
      <ResizeBorders />
      <TitleBar />
      {/* The right-edge resize strip lies over the window's last pixels: the
          panes and the inspector stop short of it, so that no scrollbar a
          user drags lies under it. */}
      <div className="flex min-h-0 flex-1" style={{ paddingRight: maximized ? 0 : kResizeEdge }}>
        {sidebarOpen && <Sidebar />}
        <main className={`workspace flex min-w-0 flex-1 ${splitView ? "is-split" : ""}`} data-testid="workspace">
          <PaneView pane="left" />
          {splitView && <PaneView pane="right" />}
          <SelectionBar />
        </main>
        {showInspector && (
          <Suspense fallback={null}>
            <InspectorPanel />
          </Suspense>
        )}
      </div>
      <LazyPanels />
      <DialogHost />
      <TooltipLayer />
    </div>
  );
}
