// Where the pane is: breadcrumbs, or a path field in edit mode, and the pin.
import { Cloud, House, Pin, Smartphone } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";

import type { PaneId } from "../../bridge/types";
import { addressSteps, isCloudPath, isHomePath, isPhonePath, isVirtualPath, samePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { Breadcrumbs } from "./Breadcrumbs";

function KindBadge({ path }: { path: string }) {
  const remote = "flex shrink-0 items-center gap-1 rounded px-1.5 text-[10px] text-[#30D158] bg-[#30D158]/15";
  if (isHomePath(path))
    return (
      <span className="flex shrink-0 items-center gap-1 rounded bg-[#8fa7c4]/15 px-1.5 text-[10px] text-[var(--accent)]">
        <House size={10} /> Inicio
      </span>
    );
  if (isCloudPath(path))
    return (
      <span className={remote}>
        <Cloud size={10} /> RAM
      </span>
    );
  if (isPhonePath(path))
    return (
      <span className={remote}>
        <Smartphone size={10} /> Móvil
      </span>
    );
  return null;
}

export function AddressBar({ paneId }: { paneId: PaneId }) {
  const path = useAppStore((s) => activeTab(s.panes[paneId]).path);
  const cloudBreadcrumbs = useAppStore((s) => s.panes[paneId].cloudBreadcrumbs);
  const isActive = useAppStore((s) => s.activePane === paneId);
  const pinned = useAppStore((s) => s.pinnedHomeItems.some((item) => samePath(item.path, path)));
  const [editing, setEditingState] = useState(false);
  // The field may report a blur as it goes away; only the first way out counts.
  const editingNow = useRef(false);
  const setEditing = (on: boolean) => {
    editingNow.current = on;
    setEditingState(on);
  };
  const [edited, setEdited] = useState(path);
  const field = useRef<HTMLInputElement>(null);
  const virtual = isVirtualPath(path);
  const crumbs = virtual ? cloudBreadcrumbs : addressSteps(path);

  useEffect(() => {
    setEdited(path);
  }, [path]);

  // The field is mounted, focused and selected before the key or click that
  // asked for it returns, so that the very next typed key replaces the path.
  const startEditing = () => {
    flushSync(() => setEditing(true));
    field.current?.focus();
    field.current?.select();
  };
  useEffect(() => {
    const handleFocusAddress = () => {
      if (useAppStore.getState().activePane === paneId) startEditing();
    };
    window.addEventListener("olvane:focus-address", handleFocusAddress);
    return () => window.removeEventListener("olvane:focus-address", handleFocusAddress);
  }, [paneId]);

  const commit = () => {
    if (!editingNow.current) return;
    setEditing(false);
    const target = edited.trim();
    if (target !== "" && target !== path) void useAppStore.getState().navigate(paneId, target);
    else setEdited(path);
  };

  return (
    <div
      className={`flex h-[24.5px] min-w-0 flex-1 items-center gap-1.5 rounded-md border px-2 text-[12px] ${
        editing || isActive ? "border-[var(--border-strong)] bg-[var(--surface-hover)]" : "border-[var(--border-subtle)] bg-[var(--surface-hover)]"
      }`}
      data-testid={`address-${paneId}`}
      onClick={() => !editing && !virtual && startEditing()}
    >
      <KindBadge path={path} />
      {editing ? (
        <input
          ref={field}
          spellCheck={false}
          aria-label="Ruta"
          className="min-w-0 flex-1 bg-transparent font-mono text-[12px] outline-none"
          value={edited}
          onChange={(event) => setEdited(event.target.value)}
          onBlur={commit}
          onKeyDown={(event) => {
            if (event.key === "Enter") commit();
            if (event.key === "Escape") {
              setEdited(path);
              setEditing(false);
            }
          }}
        />
      ) : (
        <Breadcrumbs paneId={paneId} crumbs={crumbs} />
      )}
      {!virtual && (
        <button
          type="button"
          title={pinned ? "Desanclar de Inicio" : "Anclar esta carpeta en Inicio"}
          className="shrink-0"
          onClick={(event) => {
            event.stopPropagation();
            useAppStore.getState().toggleFavorite(path);
          }}
        >
          <Pin size={12} className={pinned ? "fill-[var(--accent)] text-[var(--accent)]" : ""} />
        </button>
      )}
    </div>
  );
}
