// "Dispositivos" (the phone), "Etiquetas" and "Espacios".
import { BookmarkPlus, ChevronRight, Layers, Settings, Smartphone, X } from "lucide-react";
import { useState } from "react";

import { COLOR_TAGS } from "../../lib/tags";
import { isPhonePath, tagPath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { HoverAction, NavItem, UsageBar } from "./NavItem";
import { phoneView } from "./sidebarRules";

const kPhoneRoot = "mirtal://root";

export function DevicesSection({ location }: { location: string }) {
  const status = useAppStore((s) => s.mirtalStatus);
  const view = phoneView(status);
  const store = useAppStore.getState;
  const openPanel = () => store().setMirtalModalOpen(true);
  return (
    <>
      <div className="nav-head">Dispositivos</div>
      <NavItem
        testId="phone"
        icon={<Smartphone size={16} />}
        label={view.name}
        title={view.title}
        right={
          status.connected ? (
            <HoverAction title="Estado y desconexión del móvil" onClick={openPanel}>
              <Settings size={13} />
            </HoverAction>
          ) : (
            view.right
          )
        }
        active={isPhonePath(location)}
        drop={status.connected ? { kind: "folder", path: kPhoneRoot } : undefined}
        below={status.connected && status.total_bytes > 0 ? <UsageBar percent={view.percent} /> : undefined}
        onClick={() => (status.connected ? void store().navigate(store().activePane, kPhoneRoot) : openPanel())}
        onMiddleClick={status.connected ? () => void store().addTab(store().activePane, kPhoneRoot) : undefined}
      />
    </>
  );
}

function Chevron({ open }: { open: boolean }) {
  return <ChevronRight size={14} className={`transition-transform ${open ? "rotate-90" : ""}`} />;
}

export function TagsSection({ location }: { location: string }) {
  const [open, setOpen] = useState(false);
  const fileTags = useAppStore((s) => s.fileTags);
  const store = useAppStore.getState;
  const counts = new Map<string, number>();
  for (const colors of Object.values(fileTags)) for (const color of colors) counts.set(color, (counts.get(color) ?? 0) + 1);
  return (
    <>
      <NavItem icon={<Chevron open={open} />} label="Etiquetas" expanded={open} onClick={() => setOpen(!open)} />
      {open &&
        COLOR_TAGS.map((tag) => {
          const count = counts.get(tag.color) ?? 0;
          const path = tagPath(tag.color);
          return (
            <NavItem
              key={tag.color}
              className="pl-[28px]"
              icon={<span className="size-[8.75px] rounded-full" style={{ background: tag.hex }} />}
              label={tag.label}
              right={count > 0 ? String(count) : undefined}
              title={`Ver archivos con etiqueta ${tag.label}`}
              active={location.toLowerCase() === path}
              onClick={() => void store().navigate(store().activePane, path)}
              onMiddleClick={() => void store().addTab(store().activePane, path)}
            />
          );
        })}
    </>
  );
}

export function SpacesSection({ location }: { location: string }) {
  const [open, setOpen] = useState(false);
  const workspaces = useAppStore((s) => s.workspaces);
  const store = useAppStore.getState;
  return (
    <>
      <NavItem icon={<Chevron open={open} />} label="Espacios" expanded={open} onClick={() => setOpen(!open)} />
      {open && (
        <>
          {workspaces.map((workspace) => (
            <NavItem
              key={workspace.id}
              className="pl-[28px]"
              icon={<Layers size={14} />}
              label={workspace.name}
              title={workspace.splitView ? `Dual: ${workspace.leftPath} | ${workspace.rightPath}` : workspace.leftPath}
              actions={
                <HoverAction title="Eliminar espacio" onClick={() => store().deleteWorkspace(workspace.id)}>
                  <X size={12} />
                </HoverAction>
              }
              onClick={() => void store().applyWorkspace(workspace.id)}
            />
          ))}
          <NavItem
            className="pl-[28px]"
            icon={<BookmarkPlus size={14} />}
            label="Guardar paneles actuales"
            title="Guardar disposición actual de paneles como Espacio de Trabajo"
            onClick={() =>
              store().setInputModal({
                kind: "save_workspace",
                paneId: store().activePane,
                parentPath: location,
                defaultValue: "Mi espacio",
              })
            }
          />
        </>
      )}
    </>
  );
}
