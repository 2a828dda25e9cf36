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
import { CardAction, HoverActions, kCardGrid, Note, SectionHead } from "./HomeBits";
import { hasFilterWords, looksLikeFolder, pinEntry, pinnedList, pinSubtitle } from "./homeLists";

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
  const parent = parentOf(pin.path);
  return (
    <div
      role="button"
      tabIndex={0}
      title={pin.path}
      data-pin={pin.path}
      className="group relative flex min-h-[60px] items-center gap-3 rounded-[12px] border border-[var(--border-subtle)] bg-[var(--surface-card)] px-3 py-2.5 hover:bg-[var(--surface-hover)]"
      onClick={() => openEntry(paneId, entry)}
    >
      <EntryThumb entry={entry} size={36} onIconClick={() => store().openQuickLookEntry(entry)} />
      <div className="min-w-0 flex-1">
        <div className="truncate text-[13px] font-medium text-[var(--text-primary)]">{pin.name}</div>
        <div className="truncate text-[11.5px] text-[var(--text-muted)]">{pinSubtitle(pin.path)}</div>
      </div>
      <HoverActions>
        {!pin.is_dir && parent && !isVirtualPath(pin.path) && (
          <CardAction title={`Ir a la carpeta: ${parent}`} onClick={() => void store().navigate(paneId, parent)}>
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
  const listed = pinnedList(pins, filterText);
  const filtering = hasFilterWords(filterText);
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
      {filtering && listed.length === 0 ? (
        <Note>Ningún anclado coincide con tu búsqueda</Note>
      ) : (
        <div className={kCardGrid}>
          {listed.map((pin) => (
            <PinCard key={pin.id} pin={pin} paneId={paneId} />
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
      )}
    </section>
  );
}
