// One row of the details and compact views.
import { Check } from "lucide-react";
import { memo } from "react";

import type { FileEntry } from "../../bridge/types";
import { formatDate } from "../../lib/format";
import { FileIcon } from "../icons/FileIcon";
import { entryEvents, entryLook, type EntryHandlers, type SizeFacts } from "./entryHandlers";
import { SizeCell } from "./SizeCell";
import { TagDots } from "./TagDots";

interface EntryRowProps {
  entry: FileEntry;
  index: number;
  compact: boolean;
  selected: boolean;
  dropTarget: boolean;
  tags: string[];
  relative: string | null;
  facts: SizeFacts;
  showModified: boolean;
  showType: boolean;
  showSize: boolean;
  top: number;
  height: number;
  handlers: EntryHandlers;
}

function typeText(entry: FileEntry): string {
  if (entry.is_dir) return "Carpeta";
  return entry.extension === "" ? "Archivo" : entry.extension;
}

function EntryRowView(props: EntryRowProps) {
  const { entry, index, compact, selected, dropTarget, tags, relative, facts, handlers } = props;
  return (
    <div
      role="row"
      data-path={entry.path}
      data-selected={selected ? "true" : undefined}
      data-sel={selected ? "1" : "0"}
      className={`group absolute inset-x-0 flex items-center gap-2 rounded-[7px] border px-2 text-[12.5px] ${entryLook(
        dropTarget,
        selected,
      )} ${entry.is_hidden ? "opacity-60" : ""}`}
      style={{ top: props.top, height: props.height }}
      {...entryEvents(entry, index, handlers)}
    >
      <span
        className={`row-ck flex size-[14px] shrink-0 items-center justify-center rounded-[4px] border ${
          selected ? "border-[#8fa7c4] bg-[#8fa7c4]" : "invisible border-[var(--border-strong)] group-hover:visible"
        }`}
      >
        {selected && <Check size={10} strokeWidth={3} color="black" />}
      </span>
      <button
        type="button"
        className="shrink-0"
        title="Clic en el ícono para abrir vista rápida y detalles"
        onClick={(event) => {
          event.stopPropagation();
          handlers.onQuickLook(entry);
        }}
        onDoubleClick={(event) => event.stopPropagation()}
      >
        <FileIcon
          category={entry.category}
          extension={entry.extension}
          name={entry.name}
          isSymlink={entry.is_symlink}
          size={compact ? 15 : 17}
        />
      </button>
      <span className="flex min-w-0 flex-1 items-center gap-2">
        <span className="truncate">{entry.name}</span>
        <TagDots colors={tags} />
        {/* The relative folder gives way long before the name does. */}
        {relative && <span className="min-w-0 shrink-[100] truncate text-[10px] text-[var(--text-secondary)]">{relative}</span>}
      </span>
      {props.showModified && (
        <span className="w-[140px] shrink-0 text-[11px] whitespace-nowrap">{formatDate(entry.modified_ms)}</span>
      )}
      {props.showType && (
        <span className="w-[70px] shrink-0 truncate text-[11px] text-[var(--text-secondary)] uppercase">
          {typeText(entry)}
        </span>
      )}
      {props.showSize && <SizeCell entry={entry} facts={facts} selected={selected} />}
    </div>
  );
}

export const EntryRow = memo(EntryRowView);
