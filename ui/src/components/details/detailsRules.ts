// Pure rules of the inspector: the selection it works on, its totals, the
// attribute line and the operations strip.
import type { FileEntry, Operation } from "../../bridge/types";
import { pathKey } from "../../lib/paths";
import type { FolderSizeEntry } from "../../store/paneModel";
import { isUnfinished } from "../operations/operationModel";

/** The pane's entries whose paths are selected, in listing order. */
export function selectedEntries(entries: FileEntry[], selectedPaths: string[]): FileEntry[] {
  const selected = new Set(selectedPaths);
  return entries.filter((entry) => selected.has(entry.path));
}

/** File sizes plus, for folders, what the pane's folder-size scan found (0 when unknown). */
export function selectionTotal(entries: FileEntry[], folderSizes: Record<string, FolderSizeEntry>): number {
  return entries.reduce((sum, entry) => sum + (entry.is_dir ? (folderSizes[pathKey(entry.path)]?.size ?? 0) : entry.size), 0);
}

/** "Solo lectura · Oculto · Enlace", those that apply, or "Normal". */
export function attributesText(entry: FileEntry): string {
  const parts = [entry.is_readonly && "Solo lectura", entry.is_hidden && "Oculto", entry.is_symlink && "Enlace"].filter(
    (part): part is string => Boolean(part),
  );
  return parts.length > 0 ? parts.join(" · ") : "Normal";
}

export const kStripCards = 2;

export interface StripModel {
  shown: Operation[];
  more: number;
}

export function operationsStrip(operations: Operation[]): StripModel {
  const unfinished = operations.filter((op) => isUnfinished(op.status));
  return { shown: unfinished.slice(0, kStripCards), more: Math.max(0, unfinished.length - kStripCards) };
}

/** Where "Comprimir selección a ZIP" writes: "D:\Fotos\" -> "D:\Fotos\lote.zip". */
export function batchZipPath(folder: string): string {
  return `${folder.replace(/\\+$/, "")}\\lote.zip`;
}
