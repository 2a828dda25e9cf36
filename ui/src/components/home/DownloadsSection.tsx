// "Últimas descargas": the newest files of the download folders.
import { Eye, FolderOpen, RefreshCw } from "lucide-react";
import { memo, useState } from "react";

import type { ActivityItem, PaneId } from "../../bridge/types";
import { formatBytes, formatDate, formatRelativeTime } from "../../lib/format";
import { pathKey } from "../../lib/paths";
import { useAppStore } from "../../store";
import { EntryThumb } from "../panes/EntryThumb";
import { openEntry } from "../panes/useEntryHandlers";
import { CardAction, HoverActions, kCardGrid, KeptCard, Note, PinToggle, SectionHead, useHovered } from "./HomeBits";
import { downloadsList, hasFilterWords, keptRows, kDownloadsCollapsed, kDownloadsExpanded, pinnedPathSet } from "./homeLists";

// Memoised: a keystroke in the filter redraws only the list, not each card.
const DownloadCard = memo(function DownloadCard({ item, paneId, pinned }: { item: ActivityItem; paneId: PaneId; pinned: boolean }) {
  const { entry } = item;
  const store = useAppStore.getState;
  const { hovered, hoverHandlers } = useHovered();
  return (
    <div
      role="button"
      tabIndex={0}
      title={`${entry.path}\nModificado: ${formatDate(item.activity_ms)}`}
      data-download={entry.path}
      className="relative flex items-center gap-3 rounded-[12px] border border-[var(--border-subtle)] bg-[var(--surface-card)] px-3 py-3 hover:bg-[var(--surface-hover)]"
      onClick={() => openEntry(paneId, entry)}
      {...hoverHandlers}
    >
      <EntryThumb entry={entry} size={40} onIconClick={() => store().openQuickLookEntry(entry)} />
      <div className="min-w-0 flex-1">
        <div className="truncate text-[13px] font-medium text-[var(--text-primary)]">{entry.name}</div>
        <div className="truncate text-[11.5px] text-[var(--text-muted)]">
          {formatBytes(entry.size)} · {formatRelativeTime(item.activity_ms)}
        </div>
      </div>
      <HoverActions shown={hovered} className="absolute top-1.5 right-1.5 rounded-[8px] bg-[var(--surface-card)]">
        <CardAction title="Vista previa rápida" onClick={() => store().openQuickLookEntry(entry)}>
          <Eye size={14} />
        </CardAction>
        <CardAction title={`Abrir carpeta: ${item.parent_dir}`} onClick={() => void store().navigate(paneId, item.parent_dir)}>
          <FolderOpen size={14} />
        </CardAction>
        <PinToggle entry={{ ...entry, is_dir: false }} pinned={pinned} />
      </HoverActions>
    </div>
  );
});

export function DownloadsSection({ paneId, filterText }: { paneId: PaneId; filterText: string }) {
  const activity = useAppStore((s) => s.homeActivity);
  const loading = useAppStore((s) => s.homeActivityLoading);
  const pins = useAppStore((s) => s.homePinnedEntries);
  const [expanded, setExpanded] = useState(false);
  const count = expanded ? kDownloadsExpanded : kDownloadsCollapsed;
  const all = activity?.downloads ?? [];
  const matching = downloadsList(activity, filterText);
  const rows = keptRows(all, all.slice(0, count), matching.slice(0, count));
  const pinned = pinnedPathSet(pins);

  let body;
  if (loading && activity === null) {
    body = (
      <div className={kCardGrid}>
        {[0, 1, 2].map((i) => (
          <div key={i} className="h-[68px] animate-pulse rounded-[12px] bg-[var(--surface-card)]" />
        ))}
      </div>
    );
  } else {
    body = (
      <>
        {matching.length === 0 && (
          <Note>{hasFilterWords(filterText) ? "Sin descargas recientes para ese filtro" : "No se encontraron descargas recientes"}</Note>
        )}
        <div className={kCardGrid} hidden={matching.length === 0}>
          {rows.map(({ item, shown }) => (
            <KeptCard key={item.entry.path} shown={shown}>
              <DownloadCard item={item} paneId={paneId} pinned={pinned.has(pathKey(item.entry.path))} />
            </KeptCard>
          ))}
        </div>
      </>
    );
  }

  return (
    <section className="home-sec" data-testid="home-downloads">
      <SectionHead title="Últimas descargas">
        <button
          type="button"
          title="Actualizar descargas y recientes (F5)"
          aria-label="Actualizar descargas y recientes"
          disabled={loading}
          className="btn-tactile flex size-[26px] items-center justify-center rounded-[7px] text-[var(--text-muted)] hover:bg-[var(--surface-hover)] disabled:opacity-60"
          onClick={() => void useAppStore.getState().refreshHomeActivity(true)}
        >
          <RefreshCw size={13} className={loading ? "animate-spin" : ""} />
        </button>
        {matching.length > kDownloadsCollapsed && (
          <button
            type="button"
            className="ml-auto text-[12px] text-[var(--text-secondary)] hover:text-[var(--accent)]"
            onClick={() => setExpanded(!expanded)}
          >
            {expanded ? "Ver menos" : "Ver más"}
          </button>
        )}
      </SectionHead>
      {body}
    </section>
  );
}
