// The groups of a duplicate report, one card each, over a virtualised list:
// a large folder can give thousands of groups.
import { useVirtualizer } from "@tanstack/react-virtual";
import { Eye, FolderOpen } from "lucide-react";
import { memo, useRef } from "react";

import type { DuplicateFile, DuplicateGroup } from "../../bridge/types";
import { formatBytes, formatDate } from "../../lib/format";
import { FileIcon } from "../icons/FileIcon";
import { IconAction } from "../IconAction";

const kGroupHeader = 40;
const kFileRow = 38;
const kGroupGap = 10;

interface FileActions {
  onToggle: (path: string) => void;
  onPreview: (path: string) => void;
  onOpenFolder: (parent: string) => void;
}

interface FileRowProps extends FileActions {
  file: DuplicateFile;
  newest: boolean;
  marked: boolean;
}

const FileRow = memo(function FileRow({ file, newest, marked, onToggle, onPreview, onOpenFolder }: FileRowProps) {
  return (
    <div
      data-testid="duplicate-file"
      data-path={file.path}
      className={`group flex h-[38px] cursor-pointer items-center gap-2.5 px-3 text-[12.5px] hover:bg-[var(--surface-hover)] ${marked ? "bg-red-500/8" : ""}`}
      onClick={() => onToggle(file.path)}
    >
      <input
        type="checkbox"
        aria-label={`Marcar ${file.name}`}
        className="check-field [--check-colour:var(--danger)]"
        checked={marked}
        onClick={(event) => event.stopPropagation()}
        onChange={() => onToggle(file.path)}
      />
      <FileIcon category={file.category} extension={file.extension} name={file.name} size={20} />
      <div className="flex min-w-0 flex-1 flex-col leading-tight">
        <span className="flex min-w-0 items-center gap-1.5">
          <span className="truncate font-medium">{file.name}</span>
          {newest && (
            <span className="shrink-0 rounded-full bg-emerald-500/15 px-1.5 text-[10.5px] font-semibold text-emerald-500">
              Más reciente
            </span>
          )}
        </span>
        <span className="truncate text-[11px] text-[var(--text-muted)]" title={file.parent}>
          {file.parent}
        </span>
      </div>
      <span className="shrink-0 text-[11.5px] text-[var(--text-muted)] tabular-nums">{formatDate(file.modified_ms)}</span>
      <span className="flex shrink-0 gap-0.5 opacity-0 group-hover:opacity-100 focus-within:opacity-100">
        <IconAction size="row" title="Vista previa" onClick={() => onPreview(file.path)}>
          <Eye size={13} />
        </IconAction>
        <IconAction size="row" title="Abrir carpeta contenedora" onClick={() => onOpenFolder(file.parent)}>
          <FolderOpen size={13} />
        </IconAction>
      </span>
    </div>
  );
});

function GroupCard({ group, position, marks, actions }: { group: DuplicateGroup; position: number; marks: ReadonlySet<string>; actions: FileActions }) {
  return (
    <div data-testid="duplicate-group" className="overflow-hidden rounded-[10px] border border-[var(--border-subtle)] bg-[var(--surface-card)]">
      <div className="flex h-[40px] items-center gap-2 border-b border-[var(--border-subtle)] px-3 text-[12.5px]">
        <span className="font-semibold text-[var(--accent)]">#{position}</span>
        <span className="font-medium">{group.files.length} copias idénticas</span>
        <span className="text-[var(--text-muted)]">({formatBytes(group.size)} c/u)</span>
        <span className="flex-1" />
        <span className="font-medium text-[var(--danger)]">Desperdicio: {formatBytes(group.wasted_bytes)}</span>
      </div>
      {group.files.map((file, index) => (
        <FileRow key={file.path} file={file} newest={index === 0} marked={marks.has(file.path)} {...actions} />
      ))}
    </div>
  );
}

export function DuplicateGroups({ groups, marks, actions }: { groups: DuplicateGroup[]; marks: ReadonlySet<string>; actions: FileActions }) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: groups.length,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => kGroupHeader + groups[index].files.length * kFileRow + kGroupGap,
    overscan: 4,
    initialRect: { width: 700, height: 500 },
  });
  return (
    <div ref={scroller} className="min-h-0 flex-1 overflow-auto px-5 py-3" data-testid="duplicate-groups">
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => (
          <div
            key={item.key}
            data-index={item.index}
            ref={virtualizer.measureElement}
            className="absolute left-0 w-full"
            style={{ top: item.start, paddingBottom: kGroupGap }}
          >
            <GroupCard group={groups[item.index]} position={item.index + 1} marks={marks} actions={actions} />
          </div>
        ))}
      </div>
    </div>
  );
}
