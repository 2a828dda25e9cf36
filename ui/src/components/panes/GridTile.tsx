// One tile of the grid view.
import { memo } from "react";

import type { FileEntry } from "../../bridge/types";
import { formatBytes } from "../../lib/format";
import { itemCountText } from "./entryRules";
import { entryEvents, entryLook, type EntryHandlers, type SizeFacts } from "./entryHandlers";
import { GridThumb } from "./GridThumb";
import { TagDots } from "./TagDots";

interface GridTileProps {
  entry: FileEntry;
  index: number;
  selected: boolean;
  dropTarget: boolean;
  tags: string[];
  facts: SizeFacts;
  handlers: EntryHandlers;
}

function infoText(entry: FileEntry, { scanned, count }: SizeFacts): string {
  if (!entry.is_dir) return formatBytes(entry.size);
  if (scanned) return count ? `${itemCountText(count)} · ${formatBytes(scanned.size)}` : formatBytes(scanned.size);
  return count ? itemCountText(count) : "Carpeta";
}

function GridTileView({ entry, index, selected, dropTarget, tags, facts, handlers }: GridTileProps) {
  return (
    <div
      data-path={entry.path}
      data-selected={selected ? "true" : undefined}
      data-sel={selected ? "1" : "0"}
      className={`group flex min-w-0 flex-1 flex-col items-center gap-1 rounded-[9px] border p-[5.25px] ${entryLook(
        dropTarget,
        selected,
      )} ${entry.is_hidden ? "opacity-60" : ""}`}
      {...entryEvents(entry, index, handlers)}
    >
      <GridThumb entry={entry} onPreviewClick={() => handlers.onQuickLook(entry)} />
      <TagDots colors={tags} />
      <span className="line-clamp-2 w-full text-center text-[11px] font-medium break-all" title={entry.name}>
        {entry.name}
      </span>
      <span className="font-mono text-[10px] text-[var(--text-secondary)]">{infoText(entry, facts)}</span>
    </div>
  );
}

export const GridTile = memo(GridTileView);
