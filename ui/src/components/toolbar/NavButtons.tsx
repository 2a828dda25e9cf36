// Back, forward, up, home and refresh.
import { ArrowLeft, ArrowRight, ArrowUp, House, RefreshCw } from "lucide-react";

import type { PaneId } from "../../bridge/types";
import { HOME_PATH, isHomePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { ToolButton } from "./ToolButton";
import { navButtons } from "./toolbarRules";

export function BackForward({ paneId, forward = true }: { paneId: PaneId; forward?: boolean }) {
  const tab = useAppStore((s) => activeTab(s.panes[paneId]));
  const { goBack, goForward } = useAppStore.getState();
  return (
    <>
      <ToolButton title="Atrás (Alt+←)" disabled={tab.historyIndex <= 0} onClick={() => goBack(paneId)}>
        <ArrowLeft size={14} />
      </ToolButton>
      {forward && (
        <ToolButton
          title="Adelante (Alt+→)"
          disabled={tab.historyIndex >= tab.history.length - 1}
          onClick={() => goForward(paneId)}
        >
          <ArrowRight size={14} />
        </ToolButton>
      )}
    </>
  );
}

/** The top row's buttons; a narrow toolbar leaves out the less needed ones. */
export function NavButtons({ paneId, toolbarWidth }: { paneId: PaneId; toolbarWidth: number }) {
  const onHome = useAppStore((s) => isHomePath(activeTab(s.panes[paneId]).path));
  const loading = useAppStore((s) => s.panes[paneId].loading);
  const { goUp, navigate, refreshPane } = useAppStore.getState();
  const shown = navButtons(toolbarWidth);
  return (
    <>
      <BackForward paneId={paneId} forward={shown !== "fewest"} />
      <ToolButton title="Subir carpeta (Alt+↑)" onClick={() => goUp(paneId)}>
        <ArrowUp size={14} />
      </ToolButton>
      {shown === "all" && (
        <>
          <ToolButton title="Ir a página Inicio" raised={onHome} onClick={() => void navigate(paneId, HOME_PATH)}>
            <House size={14} />
          </ToolButton>
          <ToolButton title="Actualizar (F5)" onClick={() => void refreshPane(paneId)}>
            <RefreshCw
              size={14}
              data-loading={loading ? "true" : "false"}
              className={loading ? "animate-spin text-[var(--accent,#8fa7c4)]" : ""}
            />
          </ToolButton>
        </>
      )}
    </>
  );
}
