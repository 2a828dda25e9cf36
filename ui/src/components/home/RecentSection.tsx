// "Usados recientemente": what the user opened here and what the system
// reports, without the local items whose path no longer exists.
import { FolderOpen, SquareArrowOutUpRight, Trash2 } from "lucide-react";
import { memo, useState } from "react";

import type { ActivityItem, PaneId } from "../../bridge/types";
import { formatBytes, formatRelativeTime } from "../../lib/format";
import { isVirtualPath, pathKey } from "../../lib/paths";
import { useAppStore } from "../../store";
import { EntryThumb } from "../panes/EntryThumb";
import { openEntry } from "../panes/useEntryHandlers";
import { CardAction, HoverActions, KeptCard, Note, PinToggle, SectionHead, useHovered } from "./HomeBits";
import { hasFilterWords, pinnedPathSet, recentRows, type RecentKind } from "./homeLists";
import { useGonePaths } from "./useGonePaths";

const kKinds: Array<[RecentKind, string]> = [
  ["all", "Todos"],
  ["files", "Archivos"],
  ["folders", "Carpetas"],
];

// Memoised: a keystroke in the filter redraws only the list, not each card.
const RecentRow = memo(function RecentRow({ item, paneId, pinned }: { item: ActivityItem; paneId: PaneId; pinned: boolean }) {
  const { entry } = item;
  const store = useAppStore.getState;
  const folderLink = !entry.is_dir && item.parent_dir !== "" && !isVirtualPath(item.parent_dir);
  const { hovered, hoverHandlers } = useHovered();
  return (
    <div
      role="button"
      tabIndex={0}
      title={entry.path}
      data-recent={entry.path}
      className="flex min-h-[51px] items-center gap-3 border-b border-[var(--border-subtle)] px-2 text-[12.5px] hover:bg-[var(--surface-hover)]"
      onClick={() => openEntry(paneId, entry)}
      {...hoverHandlers}
    >
      <EntryThumb entry={entry} size={28} onIconClick={() => store().openQuickLookEntry(entry)} />
      <span className="w-[34%] max-w-[300px] shrink-0 truncate font-medium text-[var(--text-primary)]">{entry.name}</span>
      <span className="min-w-0 flex-1 truncate text-[var(--text-muted)]">{item.parent_dir}</span>
      <span className="w-[70px] shrink-0 text-right text-[var(--text-muted)] tabular-nums max-[640px]:hidden">
        {entry.is_dir ? "" : formatBytes(entry.size)}
      </span>
      <span className="w-[98px] shrink-0 text-right text-[var(--text-muted)]">{formatRelativeTime(item.activity_ms)}</span>
      <HoverActions shown={hovered} count={folderLink ? 3 : 2}>
        {folderLink && (
          <CardAction title={`Ir a carpeta: ${item.parent_dir}`} onClick={() => void store().navigate(paneId, item.parent_dir)}>
            <FolderOpen size={14} />
          </CardAction>
        )}
        <PinToggle entry={entry} pinned={pinned} />
        <CardAction title="Abrir" onClick={() => openEntry(paneId, entry)}>
          <SquareArrowOutUpRight size={14} />
        </CardAction>
      </HoverActions>
    </div>
  );
});

export function RecentSection({ paneId, filterText }: { paneId: PaneId; filterText: string }) {
  const recorded = useAppStore((s) => s.recentUsedItems);
  const activity = useAppStore((s) => s.homeActivity);
  const pins = useAppStore((s) => s.homePinnedEntries);
  const [kind, setKind] = useState<RecentKind>("all");
  const gone = useGonePaths([...recorded, ...(activity?.recent_items ?? [])], activity);
  const rows = recentRows(recorded, activity, kind, filterText, gone);
  const none = !rows.some((row) => row.shown);
  const pinned = pinnedPathSet(pins);
  return (
    <section className="home-sec" data-testid="home-recent">
      <SectionHead title="Usados recientemente">
        <div className="ml-auto flex items-center gap-3 text-[12px]">
          {kKinds.map(([value, label]) => (
            <button
              key={value}
              type="button"
              aria-pressed={kind === value}
              className={kind === value ? "font-semibold text-[var(--text-primary)]" : "text-[var(--text-muted)] hover:text-[var(--text-secondary)]"}
              onClick={() => setKind(value)}
            >
              {label}
            </button>
          ))}
          {recorded.length > 0 && (
            <CardAction title="Limpiar historial reciente guardado por Olvane" onClick={() => useAppStore.getState().clearRecentUsed()}>
              <Trash2 size={13} />
            </CardAction>
          )}
        </div>
      </SectionHead>
      {none && (
        <Note>
          {hasFilterWords(filterText)
            ? "Sin archivos ni carpetas recientes para ese filtro"
            : "Aquí aparecerán tus últimos archivos y carpetas utilizados"}
        </Note>
      )}
      <div hidden={none}>
        {rows.map(({ item, shown }) => (
          <KeptCard key={pathKey(item.entry.path)} shown={shown}>
            <RecentRow item={item} paneId={paneId} pinned={pinned.has(pathKey(item.entry.path))} />
          </KeptCard>
        ))}
      </div>
    </section>
  );
}
