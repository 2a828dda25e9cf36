// "Inicio" and the quick-access folders, with their edit mode.
import {
  ArrowDown,
  ArrowUp,
  Check,
  Download,
  FileText,
  Film,
  Folder,
  House,
  Image,
  Monitor,
  Music,
  Pencil,
  Plus,
  X,
  type LucideIcon,
} from "lucide-react";
import { useState } from "react";

import { api } from "../../bridge/api";
import { HOME_PATH, isHomePath, isVirtualPath, samePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import type { PinnedHomeItem } from "../../store/organizeTypes";
import { HoverAction, NavItem } from "./NavItem";

const kIcons: Record<string, LucideIcon> = {
  home: House,
  desktop: Monitor,
  downloads: Download,
  documents: FileText,
  pictures: Image,
  videos: Film,
  music: Music,
};

function ItemIcon({ icon }: { icon: string }) {
  const Icon = kIcons[icon] ?? Folder;
  return <Icon size={16} />;
}

/** The quick-access entries the sidebar lists: no "home" item and nothing on the home page. */
export function quickAccessItems(items: PinnedHomeItem[]): PinnedHomeItem[] {
  return items.filter((item) => item.id !== "home" && !isHomePath(item.path));
}

export async function pickFolderForQuickAccess(): Promise<void> {
  const store = useAppStore.getState();
  try {
    const path = await api.pickFolder();
    if (path) store.pinFolderToHome(path);
  } catch (error) {
    store.pushToast(`No se pudo abrir selector de carpetas: ${error}`, "error");
  }
}

function EditCard(props: { item: PinnedHomeItem; first: boolean; last: boolean }) {
  const { item, first, last } = props;
  const [renaming, setRenaming] = useState<string | null>(null);
  const { moveHomeItem, removeHomeItem, renameHomeItem } = useAppStore.getState();
  const finish = (save: boolean) => {
    if (save && renaming !== null) renameHomeItem(item.id, renaming);
    setRenaming(null);
  };
  const small =
    "btn-tactile flex size-[22px] items-center justify-center rounded-md text-[var(--text-muted)] hover:bg-[var(--surface-active)] hover:text-[var(--text-primary)] disabled:opacity-35";
  return (
    <div className="mb-1 flex items-center gap-2 rounded-[9px] border border-[var(--border-subtle)] bg-[var(--surface-card)] px-2 py-1.5 text-[12.5px]">
      <ItemIcon icon={item.icon} />
      {renaming === null ? (
        <span className="min-w-0 flex-1 truncate text-[var(--text-secondary)]">{item.name}</span>
      ) : (
        <input
          autoFocus
          aria-label="Nombre del acceso"
          className="min-w-0 flex-1 rounded border border-[var(--accent)] bg-transparent px-1 text-[12.5px] outline-none"
          value={renaming}
          onChange={(event) => setRenaming(event.target.value)}
          onBlur={() => finish(true)}
          onKeyDown={(event) => {
            if (event.key === "Enter") finish(true);
            else if (event.key === "Escape") finish(false);
          }}
        />
      )}
      <button type="button" title="Subir" disabled={first} className={small} onClick={() => moveHomeItem(item.id, "up")}>
        <ArrowUp size={12} />
      </button>
      <button type="button" title="Bajar" disabled={last} className={small} onClick={() => moveHomeItem(item.id, "down")}>
        <ArrowDown size={12} />
      </button>
      <button type="button" title="Renombrar etiqueta" className={small} onClick={() => setRenaming(item.name)}>
        <Pencil size={12} />
      </button>
      <button type="button" title="Quitar de Inicio" className={small} onClick={() => removeHomeItem(item.id)}>
        <X size={12} />
      </button>
    </div>
  );
}

export function QuickAccess({ location }: { location: string }) {
  const pinned = useAppStore((s) => s.pinnedHomeItems);
  const [editing, setEditing] = useState(false);
  const items = quickAccessItems(pinned);
  const store = useAppStore.getState;
  const go = (path: string) => void store().navigate(store().activePane, path);
  const newTab = (path: string) => void store().addTab(store().activePane, path);
  const pinCurrent = () => {
    if (isVirtualPath(location)) store().pushToast("Solo se pueden anclar carpetas locales en Inicio", "info");
    else store().pinFolderToHome(location);
  };
  const text = "btn-tactile rounded-md px-2 py-1 text-[11.5px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)]";

  return (
    <div className="group/quick" data-testid="quick-access">
      <NavItem
        icon={<House size={16} />}
        label="Inicio"
        title="Página Inicio (clic central para abrir en nueva pestaña · arrastra aquí para anclar)"
        active={isHomePath(location)}
        drop={{ kind: "home" }}
        onClick={() => go(HOME_PATH)}
        onMiddleClick={() => newTab(HOME_PATH)}
      />
      {editing ? (
        <div className="mt-1">
          {items.map((item, index) => (
            <EditCard key={item.id} item={item} first={index === 0} last={index === items.length - 1} />
          ))}
          <div className="flex flex-wrap gap-1 py-1">
            <button type="button" className={text} onClick={() => void pickFolderForQuickAccess()}>
              Elegir...
            </button>
            <button type="button" className={text} onClick={pinCurrent}>
              Actual
            </button>
            <button type="button" className={text} onClick={() => store().resetHomeItems()}>
              Restaurar accesos predeterminados
            </button>
          </div>
        </div>
      ) : (
        items.map((item) => (
          <NavItem
            key={item.id}
            icon={<ItemIcon icon={item.icon} />}
            label={item.name}
            title={item.path}
            active={samePath(location, item.path)}
            drop={{ kind: "folder", path: item.path }}
            onClick={() => go(item.path)}
            onMiddleClick={() => newTab(item.path)}
          />
        ))
      )}
      <div
        className={`flex justify-end gap-1 pt-0.5 text-[10.5px] ${
          editing ? "" : "opacity-0 group-focus-within/quick:opacity-100 group-hover/quick:opacity-100"
        }`}
      >
        <HoverAction title="Anclar una carpeta de tu PC en Acceso rápido" onClick={() => void pickFolderForQuickAccess()}>
          <Plus size={13} />
        </HoverAction>
        <button
          type="button"
          title="Editar, reordenar, renombrar o quitar accesos rápidos"
          className="btn-tactile flex items-center gap-1 rounded-md px-1.5 text-[10.5px] text-[var(--text-muted)] hover:bg-[var(--surface-hover)] hover:text-[var(--text-primary)]"
          onClick={() => setEditing((on) => !on)}
        >
          {editing ? <Check size={11} /> : <Pencil size={11} />}
          {editing ? "Listo" : "Editar"}
        </button>
      </div>
    </div>
  );
}
