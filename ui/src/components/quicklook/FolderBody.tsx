// The quick look of a folder: its card, three figures and the largest (local)
// or first (cloud, phone) items, each leading on.
import { Loader2 } from "lucide-react";

import type { DiskUsageReport, FileEntry } from "../../bridge/types";
import { formatBytes } from "../../lib/format";
import { isCloudPath, isPhonePath, pathKey } from "../../lib/paths";
import { useAppStore } from "../../store";
import { FileIcon } from "../icons/FileIcon";
import { folderFigures } from "./quickLookRules";

const kRemoteShown = 12;
const kLocalShown = 8;

interface FolderBodyProps {
  path: string;
  name: string;
  entry: FileEntry | null;
  usage: DiskUsageReport | null;
  remoteEntries: FileEntry[] | null;
  loading: boolean;
  error: string | null;
  onOpenFolder: (path: string) => void;
  onShowFile: (entry: FileEntry) => void;
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex-1 rounded-[10px] bg-[var(--surface-card)] px-3 py-2">
      <div className="text-[11px] text-[var(--text-muted)]">{label}</div>
      <div className="text-[15px] font-semibold">{value}</div>
    </div>
  );
}

function RemoteItems({ entries, onOpenFolder, onShowFile }: { entries: FileEntry[] } & Pick<FolderBodyProps, "onOpenFolder" | "onShowFile">) {
  if (entries.length === 0) return <div className="p-3 text-[12.5px] text-[var(--text-muted)]">Carpeta vacía</div>;
  return entries.slice(0, kRemoteShown).map((item) => (
    <button
      key={item.path}
      type="button"
      data-testid="quicklook-folder-item"
      className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-[12.5px] hover:bg-[var(--surface-hover)]"
      onClick={() => (item.is_dir ? onOpenFolder(item.path) : onShowFile(item))}
    >
      <FileIcon category={item.category} extension={item.extension} name={item.name} size={18} />
      <span className="min-w-0 flex-1 truncate">{item.name}</span>
      <span className="text-[11.5px] text-[var(--text-muted)]">{item.is_dir ? "Carpeta" : formatBytes(item.size)}</span>
    </button>
  ));
}

function LocalItems({ usage, onOpenFolder }: { usage: DiskUsageReport } & Pick<FolderBodyProps, "onOpenFolder">) {
  if (usage.children.length === 0) return <div className="p-3 text-[12.5px] text-[var(--text-muted)]">Carpeta vacía</div>;
  return usage.children.slice(0, kLocalShown).map((child) => {
    const percent = Math.round(child.percent);
    return (
      <button
        key={child.path}
        type="button"
        data-testid="quicklook-folder-item"
        className="flex w-full flex-col gap-1 rounded-md px-2 py-1.5 text-left text-[12.5px] hover:bg-[var(--surface-hover)]"
        onClick={() => child.is_dir && onOpenFolder(child.path)}
      >
        <span className="flex w-full justify-between gap-2">
          <span className="min-w-0 truncate">{child.name}</span>
          <span className="shrink-0 text-[11.5px] text-[var(--text-muted)]">
            {formatBytes(child.size)} ({percent}%)
          </span>
        </span>
        <span className="h-1 w-full overflow-hidden rounded-full bg-[var(--surface-active)]">
          <span className="block h-full rounded-full bg-[var(--accent)]" style={{ width: `${Math.max(2, percent)}%` }} />
        </span>
      </button>
    );
  });
}

export function FolderBody(props: FolderBodyProps) {
  const { path, entry, usage, remoteEntries, loading, error } = props;
  const scanned = useAppStore((s) => s.panes[s.activePane].folderSizes[pathKey(path)]);
  const figures = folderFigures(usage, scanned, remoteEntries, loading);
  const phone = isPhonePath(path);
  const cloud = isCloudPath(path);
  const title = phone ? "Contenido en el móvil" : cloud ? "Contenido en la nube" : "Elementos principales por tamaño";
  const badges = [entry?.is_hidden && "Oculta", entry?.is_readonly && "Solo lectura", entry?.is_symlink && "Enlace simbólico"];
  return (
    <div data-testid="quicklook-folder" className="flex min-h-0 flex-1 flex-col gap-3 overflow-auto p-4">
      <div className="flex items-center gap-3 rounded-[12px] bg-[var(--surface-card)] p-3">
        <FileIcon category="folder" name={props.name} isSymlink={entry?.is_symlink} size={60} />
        <div className="min-w-0">
          <div className="truncate text-[15px] font-semibold">{props.name}</div>
          <div className="text-[11.5px] break-all text-[var(--text-muted)]">{path}</div>
          <div className="mt-1 flex gap-1">
            {badges.filter(Boolean).map((badge) => (
              <span key={String(badge)} className="rounded bg-[var(--surface-active)] px-1.5 text-[10.5px]">
                {badge}
              </span>
            ))}
          </div>
        </div>
      </div>
      <div data-testid="quicklook-figures" className="flex gap-2">
        <Figure label="Tamaño total" value={figures.size} />
        <Figure label="Archivos" value={figures.files} />
        <Figure label="Subcarpetas" value={figures.dirs} />
      </div>
      <div>
        <div className="mb-1 flex items-center gap-2 text-[12px] font-semibold text-[var(--text-secondary)]">
          {title}
          {loading && <Loader2 size={13} className="animate-spin" />}
        </div>
        {error !== null ? (
          <div className="p-3 text-[12.5px] text-[var(--danger)]">{error}</div>
        ) : remoteEntries ? (
          <RemoteItems entries={remoteEntries} onOpenFolder={props.onOpenFolder} onShowFile={props.onShowFile} />
        ) : usage ? (
          <LocalItems usage={usage} onOpenFolder={props.onOpenFolder} />
        ) : null}
      </div>
    </div>
  );
}
