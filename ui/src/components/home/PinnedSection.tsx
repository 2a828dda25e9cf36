// "Anclados": the items pinned to the home page, the drop area and the pickers.
import { FolderOpen, Pin, X } from "lucide-react";
import { memo, useState, type DragEvent } from "react";

import { api } from "../../bridge/api";
import type { PaneId } from "../../bridge/types";
import { isVirtualPath, parentOf } from "../../lib/paths";
import { useAppStore } from "../../store";
import type { HomePinnedEntry } from "../../store/organizeTypes";
import { EntryThumb } from "../panes/EntryThumb";
import { openEntry } from "../panes/useEntryHandlers";
import { pinDraggedPaths } from "./pinDragged";
import { CardAction, HoverActions, kCardGrid, KeptCard, Note, SectionHead, useHovered } from "./HomeBits";
import { hasFilterWords, keptRows, looksLikeFolder, pinEntry, pinnedList, pinSubtitle } from "./homeLists";

async function pickAndPin(folder: boolean): Promise<void> {
  const store = useAppStore.getState();
  try {
    const path = folder ? await api.pickFolder() : await api.pickFile();
    if (!path) return;
    store.pinToHomePage(folder ? { path, is_dir: true, category: "folder" } : { path, is_dir: false });
  } catch (error) {
    store.pushToast(`No se pudo seleccionar ${folder ? "carpeta" : "archivo"}: ${error}`, "error");
  }
}

// Memoised: a keystroke in the filter redraws only the list, not each card.
const PinCard = memo(function PinCard({ pin, paneId }: { pin: HomePinnedEntry; paneId: PaneId }) {
  const entry = pinEntry(pin);
  const store = useAppStore.getState;
  // A pinned file's folder, to go to.
  const folder = !pin.is_dir && !isVirtualPath(pin.path) ? parentOf(pin.path) : null;
  const { hovered, hoverHandlers } = useHovered();
  return (
    <div
      role="button"
      tabIndex={0}
      title={pin.path}
      data-pin={pin.path}
      className="relative flex min-h-[60px] items-center gap-3 rounded-[12px] border border-[var(--border-subtle)] bg-[var(--surface-card)] px-3 py-2.5 hover:bg-[var(--surface-hover)]"
      onClick={() => openEntry(paneId, entry)}
      {...hoverHandlers}
    >
      <EntryThumb entry={entry} size={36} onIconClick={() => store().openQuickLookEntry(entry)} />
      <div className="min-w-0 flex-1">
        <div className="truncate text-[13px] font-medium text-[var(--text-primary)]">{pin.name}</div>
        <div className="truncate text-[11.5px] text-[var(--text-muted)]">{pinSubtitle(pin.path)}</div>
      </div>
      <HoverActions shown={hovered} count={folder ? 2 : 1}>
        {folder && (
          <CardAction title={`Ir a la carpeta: ${folder}`} onClick={() => void store().navigate(paneId, folder)}>
            <FolderOpen size={14} />
          </CardAction>
        )}
        <CardAction title="Quitar de Anclados" onClick={() => store().unpinFromHomePage(pin.id)}>
          <X size={14} />
        </CardAction>
      </HoverActions>
    </div>
  );
});

export function PinnedSection({ paneId, filterText }: { paneId: PaneId; filterText: string }) {
  const pins = useAppStore((s) => s.homePinnedEntries);
  const [dropping, setDropping] = useState(false);
  const rows = keptRows(pins, pins, pinnedList(pins, filterText));
  const filtering = hasFilterWords(filterText);
  const none = filtering && !rows.some((row) => row.shown);
  const small =
    "btn-tactile rounded-[7px] border border-[var(--border-strong)] px-2 py-0.5 text-[11.5px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)]";

  const onDragOver = (event: DragEvent) => {
    const drag = useAppStore.getState().internalDragPaths;
    if (!drag || drag.paths.length === 0) return;
    event.preventDefault();
    setDropping(true);
  };
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDropping(false);
    pinDraggedPaths(looksLikeFolder);
  };

  return (
    <section
      className={`home-sec ${dropping ? "is-drop" : ""}`}
      data-testid="home-pinned"
      onDragOver={onDragOver}
      onDragLeave={() => setDropping(false)}
      onDrop={onDrop}
    >
      <SectionHead title="Anclados" />
      {none && <Note>Ningún anclado coincide con tu búsqueda</Note>}
      <div className={kCardGrid} hidden={none}>
        {rows.map(({ item: pin, shown }) => (
          <KeptCard key={pin.id} shown={shown}>
            <PinCard pin={pin} paneId={paneId} />
          </KeptCard>
        ))}
        {!filtering && (
          <div className="flex min-h-[48px] items-center gap-2.5 rounded-[12px] border border-dashed border-[var(--border-strong)] px-3 py-2.5 text-[12.5px] text-[var(--text-muted)]">
            <Pin size={15} />
            <span className="flex-1">Arrastra o ancla</span>
            <button type="button" className={small} onClick={() => void pickAndPin(true)}>
              Carpeta
            </button>
            <button type="button" className={small} onClick={() => void pickAndPin(false)}>
              Archivo
            </button>
          </div>
        )}
      </div>
    </section>
  );
}
