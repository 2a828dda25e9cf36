// The size column of a row: the size or folder count text and the size meter.
import type { FileEntry } from "../../bridge/types";
import { formatBytes, formatCounted } from "../../lib/format";
import { itemCountText, sizeMeterPercent } from "./entryRules";
import type { SizeFacts } from "./entryHandlers";

function folderText({ scanned, count, scanning }: SizeFacts): { text: string; counted: boolean } {
  if (scanned) return { text: formatBytes(scanned.size), counted: false };
  if (count) return { text: itemCountText(count), counted: true };
  return { text: scanning ? "···" : "—", counted: false };
}

export function SizeCell({ entry, facts, selected }: { entry: FileEntry; facts: SizeFacts; selected: boolean }) {
  const folder = entry.is_dir ? folderText(facts) : { text: formatBytes(entry.size), counted: false };
  const size = entry.is_dir ? (facts.scanned?.size ?? 0) : entry.size;
  const percent = sizeMeterPercent(size, facts.largest);
  const empty = folder.counted && facts.count?.files === 0 && facts.count?.dirs === 0;
  const title = facts.count
    ? `${formatCounted(facts.count.files, "archivo", "archivos")} · ${formatCounted(facts.count.dirs, "carpeta", "carpetas")}`
    : undefined;
  return (
    <span className="flex w-[112px] shrink-0 items-center justify-end gap-2" title={title} data-testid="size-cell">
      <span
        className={`truncate text-[11px] ${folder.counted ? "font-sans" : "font-mono"} ${
          empty ? "text-[var(--text-secondary)]/60" : "text-[var(--text-secondary)]"
        }`}
      >
        {folder.text}
      </span>
      <span className="size-meter h-[3px] w-[34px] shrink-0 overflow-hidden rounded-full bg-[var(--surface-hover)]">
        {percent > 0 && (
          <span
            className="block h-full rounded-full"
            style={{ width: `${percent}%`, background: selected ? "#8fa7c4" : "#a3b0c2" }}
          />
        )}
      </span>
    </span>
  );
}
