// One row of a pane's listing.
import { memo } from "react";

import type { FileEntry } from "../../bridge/types";
import { formatBytes, formatDate } from "../../lib/format";
import { FileIcon } from "../icons/FileIcon";

interface EntryRowProps {
  entry: FileEntry;
  index: number;
  selected: boolean;
  top: number;
  height: number;
  onSelect: (index: number, entry: FileEntry, event: React.MouseEvent) => void;
  onOpen: (entry: FileEntry) => void;
}

function EntryRowView({ entry, index, selected, top, height, onSelect, onOpen }: EntryRowProps) {
  return (
    <div
      role="row"
      data-path={entry.path}
      data-selected={selected ? "true" : undefined}
      className={`absolute inset-x-0 flex items-center gap-2 px-3 text-[13px] ${
        selected ? "bg-white/12" : "hover:bg-white/5"
      }`}
      style={{ top, height }}
      onClick={(event) => onSelect(index, entry, event)}
      onDoubleClick={() => onOpen(entry)}
    >
      <FileIcon
        category={entry.category}
        extension={entry.extension}
        name={entry.name}
        isSymlink={entry.is_symlink}
        size={18}
      />
      <span className="min-w-0 flex-1 truncate">{entry.name}</span>
      <span className="w-24 text-right text-[var(--text-secondary)]">
        {entry.is_dir ? "" : formatBytes(entry.size)}
      </span>
      <span className="w-44 text-right whitespace-nowrap text-[var(--text-secondary)]">{formatDate(entry.modified_ms)}</span>
    </div>
  );
}

export const EntryRow = memo(EntryRowView);
