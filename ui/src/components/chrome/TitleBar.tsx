// The window's own 52 px title bar: brand, the active pane's tabs, the drag
// area, status pills, the more-options menu and the window buttons.
import { Activity, PanelLeftClose, PanelLeftOpen, Plus } from "lucide-react";
import type { MouseEvent } from "react";

import { windowOps } from "../../bridge/windowOps";
import { useAppStore } from "../../store";
import { BrandMark } from "./BrandMark";
import { MoreMenu } from "./MoreMenu";
import { TitleTabs } from "./TitleTabs";
import { useMaximized } from "./useMaximized";
import { WindowButtons } from "./WindowButtons";

const kNoDrag = "button, input, select, textarea, a, [data-no-drag='true']";

// A press on the free parts of the header arms a window move that starts with
// the first motion while the button is held; the second click of a double
// click toggles maximize instead. Handing the pointer to the window manager
// only once it moves keeps a plain click or double click with the page.
let moveArmed = false;

export function onHeaderMouseDown(event: MouseEvent) {
  moveArmed = false;
  if (event.button !== 0) return;
  if ((event.target as Element).closest(kNoDrag)) return;
  event.preventDefault();
  if (event.detail === 2) windowOps.toggleMaximize();
  else moveArmed = true;
}

function onHeaderMouseMove(event: MouseEvent) {
  if (!moveArmed) return;
  moveArmed = false;
  if ((event.buttons & 1) !== 0) windowOps.startDragging();
}

function disarmMove() {
  moveArmed = false;
}

function McpPill() {
  const running = useAppStore((s) => s.mcpStatus?.running ?? false);
  if (!running) return null;
  return (
    <button
      type="button"
      title="El conector MCP está encendido"
      className="btn-tactile flex h-[28px] items-center gap-1.5 rounded-full border border-[var(--border-subtle)] px-2.5 text-[11.5px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)]"
      onClick={() => useAppStore.getState().setMcpModalOpen(true)}
    >
      <span className="size-[6px] rounded-full bg-[var(--warning)]" />
      MCP encendido
    </button>
  );
}

function OperationsButton() {
  const count = useAppStore(
    (s) => s.operations.filter((op) => op.status === "running" || op.status === "queued" || op.status === "paused").length,
  );
  const drawerOpen = useAppStore((s) => s.operationsDrawerOpen);
  if (count === 0 && !drawerOpen) return null;
  return (
    <button
      type="button"
      title="Cola de operaciones (copias, movimientos, ZIP)"
      data-testid="operations-button"
      className="btn-tactile flex h-[32px] items-center gap-1.5 px-2 text-[12px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)]"
      onClick={() => useAppStore.getState().setOperationsDrawerOpen(!drawerOpen)}
    >
      <Activity size={15} />
      {count > 0 && <span className="font-semibold tabular-nums">{count}</span>}
    </button>
  );
}

export function TitleBar() {
  const sidebarOpen = useAppStore((s) => s.sidebarOpen);
  const splitView = useAppStore((s) => s.splitView);
  const activePane = useAppStore((s) => s.activePane);
  const maximized = useMaximized();
  const { toggleSidebar, addTab } = useAppStore.getState();
  return (
    <header
      data-testid="title-bar"
      className="flex h-[52px] shrink-0 items-center bg-[var(--surface-titlebar)] pl-[10.5px] select-none"
      onMouseDown={onHeaderMouseDown}
      onMouseMove={onHeaderMouseMove}
      onMouseUp={disarmMove}
    >
      <div
        className={`flex h-full shrink-0 items-center gap-2 pr-2 ${sidebarOpen ? "w-[220px]" : ""}`}
        title="Arrastra desde aquí para mover la ventana (doble clic para maximizar)"
      >
        <BrandMark />
        <span className="text-[12.25px] font-semibold text-[var(--text-primary)]">Olvane</span>
        {splitView && (
          <span className="rounded-md bg-[var(--surface-segment)] px-1.5 py-0.5 text-[10.5px] text-[var(--text-secondary)]">
            {activePane === "left" ? "Izquierdo" : "Derecho"}
          </span>
        )}
        <button
          type="button"
          title={sidebarOpen ? "Ocultar panel lateral (Ctrl+B)" : "Mostrar panel lateral (Ctrl+B)"}
          aria-label={sidebarOpen ? "Ocultar panel lateral" : "Mostrar panel lateral"}
          className="btn-tactile ml-auto flex size-[30px] items-center justify-center text-[var(--text-muted)] hover:bg-[var(--surface-hover)] hover:text-[var(--text-primary)]"
          onClick={toggleSidebar}
        >
          {sidebarOpen ? <PanelLeftClose size={16} /> : <PanelLeftOpen size={16} />}
        </button>
      </div>
      <TitleTabs />
      <button
        type="button"
        title="Nueva pestaña de Inicio (Ctrl+T)"
        aria-label="Nueva pestaña de Inicio"
        className="btn-tactile ml-1 flex size-[28px] shrink-0 items-center justify-center text-[var(--text-muted)] hover:bg-[var(--surface-hover)] hover:text-[var(--text-primary)]"
        onClick={() => void addTab(useAppStore.getState().activePane)}
      >
        <Plus size={15} />
      </button>
      <div
        data-testid="drag-area"
        className="h-[52px] min-w-[48px] flex-1"
        title="Arrastra para mover la ventana · Doble clic para maximizar"
      />
      <div className="flex shrink-0 items-center gap-1">
        <McpPill />
        <OperationsButton />
        <MoreMenu />
        <WindowButtons maximized={maximized} />
      </div>
    </header>
  );
}
