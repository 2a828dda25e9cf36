// Pure rules of a pane's entry views: which entries are shown, how folder
// counts and sizes read, the grid's columns and what a drop would queue.
import type { FileEntry, FolderItemCount, PaneId } from "../../bridge/types";
import { matchesCategoryFilter } from "../../lib/categories";
import { formatCounted } from "../../lib/format";
import { pathKey, samePath, wordMatcher } from "../../lib/paths";
import { activeTab, type FolderSizeEntry, type Pane, type ViewMode } from "../../store/paneModel";
import type { InternalDrag } from "../../store/slices/ui";
import type { TransferKind } from "../../store/slices/transfers";

export const kRowHeights: Record<ViewMode, number> = { details: 28, compact: 24, grid: 178 };

/**
 * Rows drawn beyond each side of the view: at least 8, and as many as fill a
 * view of `viewHeight` pixels, so that a fast wheel, which moves the list by
 * hundreds of pixels between two frames, lands on rows already drawn.
 */
export function overscanRows(viewHeight: number, rowHeight: number): number {
  return Math.max(8, Math.ceil(viewHeight / rowHeight));
}

// A details or compact row from left to right: its 1 px borders and 8 px
// padding at each side, the check box, the icon, the name, then the optional
// "Modificado", "Tipo" and size cells, 8 px apart.
const kRowFixed = 2 + 16 + 14 + 8 + 17 + 8;
const kSizeCell = 112 + 8;
const kModifiedCell = 140 + 8;
const kTypeCell = 70 + 8;
const kNameFloor = 120;

/**
 * Which secondary columns a details or compact list `width` pixels wide shows:
 * "Tipo" goes first, then "Modificado", then the size, so that the name keeps
 * 120 px (or, in a list too narrow even for that, all the room there is). The
 * width is the list's own, so two panes side by side each decide by the room
 * they have.
 */
export function secondaryColumns(width: number): { modified: boolean; type: boolean; size: boolean } {
  const room = width - kRowFixed - kNameFloor;
  return {
    size: room >= kSizeCell,
    modified: room >= kSizeCell + kModifiedCell,
    type: room >= kSizeCell + kModifiedCell + kTypeCell,
  };
}

/** Tiles per grid row for a list area `width` pixels wide. */
export function gridColumns(width: number): number {
  return Math.max(2, Math.floor((width - 20) / 160));
}

/** Loaded entries that pass the category and word filters, then the deep hits not yet listed. */
export function visibleEntries(
  entries: readonly FileEntry[],
  filterText: string,
  categoryFilter: string,
  deep: readonly FileEntry[],
): FileEntry[] {
  const inCategory = (entry: FileEntry) => matchesCategoryFilter(entry, categoryFilter);
  const byCategory = categoryFilter === "all" ? entries : entries.filter(inCategory);
  const query = filterText.trim();
  const local = query === "" ? [...byCategory] : byCategory.filter((entry) => wordMatcher(query)(entry.name));
  if (deep.length === 0) return local;
  const seen = new Set(local.map((entry) => entry.path.toLowerCase()));
  for (const hit of deep) {
    const key = hit.path.toLowerCase();
    if (seen.has(key) || !inCategory(hit)) continue;
    seen.add(key);
    local.push(hit);
  }
  return local;
}

/**
 * The focused index that selecting `path` gives the pane: its row among the
 * entries the pane shows (deep hits come after every listed entry, so they do
 * not move it), or undefined when the tab's filters hide it.
 */
export function focusIndexOf(pane: Pane, path: string): number | undefined {
  const tab = activeTab(pane);
  const index = visibleEntries(pane.entries, tab.filterText, tab.categoryFilter, []).findIndex((e) => e.path === path);
  return index >= 0 ? index : undefined;
}

// How the back end's own text of a failed opening begins.
const kOpenFailure = "No se pudo abrir: ";

/** The toast of a failed opening of `name`: one "No se pudo abrir", then the reason. */
export function openFailureText(name: string, error: unknown): string {
  const text = String(error);
  return `No se pudo abrir '${name}': ${text.startsWith(kOpenFailure) ? text.slice(kOpenFailure.length) : text}`;
}

/** One search hit as a listing entry. */
export function deepHitToEntry(hit: Record<string, unknown>): FileEntry {
  return {
    name: String(hit.name ?? ""),
    path: String(hit.path ?? ""),
    is_dir: hit.is_dir === true,
    is_symlink: false,
    is_hidden: false,
    is_system: false,
    is_readonly: false,
    size: Number(hit.size ?? 0),
    modified_ms: Number(hit.modified_ms ?? 0),
    created_ms: 0,
    extension: String(hit.extension ?? ""),
    category: (hit.category ?? "other") as FileEntry["category"],
  };
}

export function itemCountText({ files, dirs }: FolderItemCount): string {
  if (files > 0) return formatCounted(files, "archivo", "archivos");
  if (dirs > 0) return formatCounted(dirs, "carpeta", "carpetas");
  return "Vacía";
}

/** Fill of the size meter in percent. */
export function sizeMeterPercent(size: number, largest: number): number {
  if (largest <= 0 || size <= 0) return 0;
  return Math.max(2, Math.min(100, (size / largest) * 100));
}

/** Size an entry weighs in the meter and the selected total: the file size or the folder's scanned size. */
export function measuredSize(entry: FileEntry, folderSizes: Record<string, FolderSizeEntry>): number {
  if (!entry.is_dir) return entry.size;
  return folderSizes[entry.path.toLowerCase()]?.size ?? 0;
}

/** "B\C" for C:\A\B\C\x.txt in C:\A; null when the entry sits in the folder itself or outside it. */
export function relativeFolder(entryPath: string, folder: string): string | null {
  const base = folder.replace(/\\+$/, "") + "\\";
  if (!entryPath.toLowerCase().startsWith(base.toLowerCase())) return null;
  const rest = entryPath.slice(base.length);
  const cut = rest.lastIndexOf("\\");
  return cut > 0 ? rest.slice(0, cut) : null;
}

/** Whether a folder's items can be counted on this machine (drive or network path). */
export function isCountablePath(path: string): boolean {
  return /^([a-z]:\\|\\\\)/i.test(path);
}

export interface Transfer {
  kind: TransferKind;
  sources: string[];
  destination: string;
}

/** What dropping the drag on a folder row queues: nothing when the folder is one of the dragged paths. */
export function dropOnFolder(drag: InternalDrag | null, folder: string, ctrl: boolean): Transfer | null {
  if (!drag || drag.paths.some((path) => samePath(path, folder))) return null;
  return { kind: ctrl ? "copy" : "move", sources: drag.paths, destination: folder };
}

/** What dropping the drag on a pane's list area queues: nothing for a drag from the same pane. */
export function dropOnPane(drag: InternalDrag | null, pane: PaneId, folder: string, ctrl: boolean): Transfer | null {
  if (!drag || drag.sourcePane === pane) return null;
  return { kind: ctrl ? "copy" : "move", sources: drag.paths, destination: folder };
}

/** Paths a drag starting on `entry` carries: the selection when the entry is in it. */
export function draggedPaths(entry: FileEntry, selected: readonly string[]): string[] {
  return selected.includes(entry.path) ? [...selected] : [entry.path];
}

/** Colour tags stored for a path, by its identity key. */
export function tagsOf(fileTags: Record<string, string[]>, path: string): string[] {
  return fileTags[pathKey(path)] ?? [];
}
