// The title bar's "Más opciones" menu: search, commands, panels, theme and accent.
import * as Menu from "@radix-ui/react-dropdown-menu";
import {
  Activity,
  Check,
  Columns2,
  Command,
  CopyCheck,
  Ellipsis,
  Moon,
  PanelRight,
  Search,
  Settings,
  Sun,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";

import { kAccents } from "../../lib/accents";
import { defaultAnalysisRoot } from "../../lib/paths";
import { useAppStore, type AppState } from "../../store";
import { activeTab } from "../../store/paneModel";
import { AntigravityLogo } from "../connect/AntigravityLogo";

export const kOpenMenuEvent = "olvane:open-menu";

function searchHint(s: AppState): string {
  const status = s.indexStatus;
  if (status?.indexing) return "Indexando...";
  if (status && status.indexed_count > 0) return `${Math.round(status.indexed_count / 1000)}k archivos`;
  return "Ctrl+Shift+F";
}

interface RowProps {
  icon: ReactNode;
  label: string;
  hint?: string;
  checked?: boolean;
  keepOpen?: boolean;
  onChoose: () => void;
}

function Row({ icon, label, hint, checked, keepOpen, onChoose }: RowProps) {
  return (
    <Menu.Item
      className="flex h-[32px] cursor-default items-center gap-2.5 rounded-[7px] px-2 text-[12.5px] text-[var(--text-secondary)] outline-none data-[highlighted]:bg-[var(--surface-hover)] data-[highlighted]:text-[var(--text-primary)]"
      onSelect={(event) => {
        if (keepOpen) event.preventDefault();
        onChoose();
      }}
    >
      <span className="flex w-[14px] shrink-0 justify-center">{icon}</span>
      <span className="min-w-0 flex-1 truncate">{label}</span>
      {hint && <span className="shrink-0 text-[11px] text-[var(--text-muted)]">{hint}</span>}
      {checked && <Check size={13} className="shrink-0 text-[var(--accent)]" aria-label="activado" />}
    </Menu.Item>
  );
}

const icon = (Icon: LucideIcon) => <Icon size={14} />;

export function MoreMenu() {
  const [open, setOpen] = useState(false);
  // The button toggles on click, from the state at the press: after a window
  // move the desktop web view reports a press without a pointerdown, which
  // is what the menu library listens to.
  const openAtPress = useRef(false);
  const hint = useAppStore(searchHint);
  const dark = useAppStore((s) => s.dark);
  const accent = useAppStore((s) => s.accent);
  const splitView = useAppStore((s) => s.splitView);
  const inspectorOpen = useAppStore((s) => s.inspectorOpen);
  const mcpRunning = useAppStore((s) => s.mcpStatus?.running ?? false);
  const isDefault = useAppStore((s) => s.defaultExplorerStatus?.is_default ?? false);

  useEffect(() => {
    const onOpen = () => setOpen(true);
    window.addEventListener(kOpenMenuEvent, onOpen);
    return () => window.removeEventListener(kOpenMenuEvent, onOpen);
  }, []);

  const s = useAppStore.getState;
  return (
    <div data-no-drag="true">
      <Menu.Root open={open} onOpenChange={setOpen} modal={false}>
        <Menu.Trigger asChild>
          <button
            type="button"
            title="Más opciones"
            aria-label="Más opciones"
            onPointerDown={(event) => event.preventDefault()}
            onMouseDown={() => {
              openAtPress.current = open;
            }}
            onClick={() => setOpen(!openAtPress.current)}
            className="btn-tactile flex size-[32px] items-center justify-center text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] data-[state=open]:bg-[var(--surface-active)]"
          >
            <Ellipsis size={16} />
          </button>
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Content
            align="end"
            sideOffset={6}
            collisionPadding={8}
            data-no-drag="true"
            data-testid="more-menu"
            className="pop-in z-50 w-max min-w-[280px] max-w-[calc(100vw-16px)] rounded-[12px] border border-[var(--border-strong)] bg-[var(--surface-card)] p-1.5 shadow-2xl"
          >
            <Row icon={icon(Search)} label="Buscar en todo el equipo" hint={hint} onChoose={() => s().setSearchModalOpen(true)} />
            <Row icon={icon(Command)} label="Todos los comandos" hint="Ctrl+K" onChoose={() => s().setCommandPaletteOpen(true)} />
            <Row
              icon={icon(CopyCheck)}
              label="Buscar duplicados"
              onChoose={() => {
                const state = s();
                state.setDuplicatesModalRoot(
                  defaultAnalysisRoot(activeTab(state.panes[state.activePane]).path, state.systemInfo),
                );
              }}
            />
            <Row icon={icon(Activity)} label="Cola de operaciones" onChoose={() => s().setOperationsDrawerOpen(true)} />
            <Menu.Separator className="my-1 h-px bg-[var(--border-subtle)]" />
            <Row icon={icon(Columns2)} label="Dos paneles" hint="F3" checked={splitView} onChoose={() => s().toggleSplitView()} />
            <Row
              icon={icon(PanelRight)}
              label="Detalles del archivo elegido"
              hint="Alt+P"
              checked={inspectorOpen}
              onChoose={() => s().toggleInspector()}
            />
            <Menu.Separator className="my-1 h-px bg-[var(--border-subtle)]" />
            <Row
              icon={<AntigravityLogo size={14} />}
              label="Conexión con Antigravity (MCP)"
              hint={mcpRunning ? "Encendido" : "Apagado"}
              onChoose={() => s().setMcpModalOpen(true)}
            />
            <Row
              icon={icon(Settings)}
              label="Explorador predeterminado"
              checked={isDefault}
              onChoose={() => s().setDefaultExplorerModalOpen(true)}
            />
            <Row
              icon={icon(dark ? Sun : Moon)}
              label={dark ? "Cambiar a tema claro" : "Cambiar a tema oscuro"}
              keepOpen
              onChoose={() => s().setTheme(!dark)}
            />
            <div className="flex h-[34px] items-center gap-2.5 px-2 text-[12.5px] text-[var(--text-secondary)]">
              <span className="min-w-0 flex-1">Color de acento</span>
              {kAccents.map((option) => (
                <button
                  key={option.id}
                  type="button"
                  title={`Acento ${option.label}`}
                  aria-label={`Acento ${option.label}`}
                  aria-pressed={accent === option.id}
                  className={`size-[12.25px] rounded-full transition-opacity ${
                    accent === option.id
                      ? "ring-2 ring-[var(--text-primary)] ring-offset-2 ring-offset-[var(--surface-card)]"
                      : "opacity-60 hover:opacity-100"
                  }`}
                  style={{ background: option.color }}
                  onClick={() => s().setAccent(option.id)}
                />
              ))}
            </div>
          </Menu.Content>
        </Menu.Portal>
      </Menu.Root>
    </div>
  );
}
