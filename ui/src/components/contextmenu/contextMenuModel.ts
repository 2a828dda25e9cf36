// What a right click offers: the rows of the menu for a local entry, the
// local background, a cloud location and a phone location, each with the
// action it runs. Built from the store when the menu opens.
import {
  AppWindow,
  ChartPie,
  ClipboardPaste,
  Code,
  Copy,
  CopyCheck,
  Eye,
  FileArchive,
  FilePlus,
  FolderInput,
  FolderOpen,
  FolderPlus,
  FolderTree,
  Globe,
  Info,
  PackageOpen,
  PanelsTopLeft,
  PenLine,
  Pin,
  Scissors,
  Send,
  Star,
  Terminal,
  TextCursorInput,
  Trash2,
  type LucideIcon,
} from "lucide-react";

import { api } from "../../bridge/api";
import type { FileEntry, PaneId } from "../../bridge/types";
import { copyText } from "../../lib/clipboard";
import { canCreateEntriesIn, isCloudPath, isPhonePath, nameOf, pathKey } from "../../lib/paths";
import type { TagColor } from "../../lib/tags";
import type { AppState } from "../../store";
import { activeTab } from "../../store/paneModel";
import type { ContextMenuRequest } from "../../store/slices/ui";
import { openEntry } from "../panes/useEntryHandlers";

export type MenuRow =
  | { kind: "item"; label: string; hint?: string; icon: LucideIcon; run: () => void }
  | { kind: "separator" }
  | { kind: "note"; text: string }
  | { kind: "tags"; checked: TagColor[]; toggle: (color: TagColor) => void };

export const kMenuReserveWidth = 245;
export const kMenuReserveHeight = 420;
const kMenuMargin = 8;

/** Where the menu's top-left corner goes for a click at (x, y) in a window of that size. */
export function menuPosition(x: number, y: number, width: number, height: number): { left: number; top: number } {
  return {
    left: Math.max(kMenuMargin, Math.min(x, width - kMenuReserveWidth)),
    top: Math.max(kMenuMargin, Math.min(y, height - kMenuReserveHeight)),
  };
}

const kSeparator: MenuRow = { kind: "separator" };

/** "informe.final.docx" -> "informe.final"; "Planos" -> "Planos". */
function withoutLastExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

function trimFolder(folder: string): string {
  return folder.replace(/\\+$/, "");
}

/** The archive "Comprimir a ZIP" writes for these targets in `folder`. */
export function zipTarget(folder: string, targets: string[]): string {
  const base = targets.length === 1 ? withoutLastExtension(nameOf(targets[0])) : "archivo";
  return `${trimFolder(folder)}\\${base}.zip`;
}

/** The folder "Extraer ZIP aquí" fills for the archive `name` in `folder`. */
export function extractTarget(folder: string, name: string): string {
  return `${trimFolder(folder)}\\${name.replace(/\.zip$/i, "")}`;
}

interface MenuContext {
  s: AppState;
  pane: PaneId;
  folder: string;
  targets: string[];
  entry: FileEntry | null;
  /** Runs a back-end call whose failure becomes an error toast with its text. */
  call: (work: () => Promise<unknown>) => void;
}

const item = (label: string, icon: LucideIcon, run: () => void, hint?: string): MenuRow => ({
  kind: "item",
  label,
  icon,
  run,
  ...(hint ? { hint } : {}),
});

function pinnable(entry: FileEntry) {
  const { path, name, is_dir, extension, category } = entry;
  return { path, name, is_dir, extension, category };
}

function renameRow({ s, pane, folder }: MenuContext, entry: FileEntry, label: string): MenuRow {
  return item(
    label,
    TextCursorInput,
    () => s.setInputModal({ kind: "rename", paneId: pane, parentPath: folder, targetPath: entry.path, defaultValue: entry.name }),
    "F2",
  );
}

function trashRow({ s, pane, targets }: MenuContext, label: string): MenuRow {
  return item(label, Trash2, () => s.setConfirmDelete({ paths: targets, permanent: false, paneId: pane }), "Del");
}

function phoneRows(c: MenuContext): MenuRow[] {
  const { s, pane, entry } = c;
  if (!entry) return [{ kind: "note", text: "Arrastra archivos desde tu PC aquí (o usa Panel Dual F3) para enviarlos al móvil." }];
  if (entry.is_dir) return [item("Abrir categoría del móvil", FolderOpen, () => void s.navigate(pane, entry.path))];
  const rows = [item("Vista previa en RAM", Eye, () => s.setQuickLookPath(entry.path), "Space")];
  if (s.splitView) {
    rows.push(
      kSeparator,
      item("Copiar al otro panel (SHA-256)", Copy, () => void s.transferToOtherPane(false), "F5"),
      item("Respaldar y liberar en móvil", Send, () => void s.transferToOtherPane(true), "F6"),
    );
  }
  return rows;
}

function cloudRows(c: MenuContext): MenuRow[] {
  const { s, pane, folder, entry } = c;
  if (!entry) {
    return [
      item("Nueva carpeta en la nube", FolderPlus, () =>
        s.setInputModal({ kind: "new_folder", paneId: pane, parentPath: folder, defaultValue: "Nueva carpeta" }),
      ),
      { kind: "note", text: "Modo 0 archivos locales activo" },
    ];
  }
  return [
    entry.is_dir
      ? item("Abrir carpeta en la nube", FolderOpen, () => void s.navigate(pane, entry.path))
      : item("Vista previa en RAM (Sin descarga)", Eye, () => s.setQuickLookPath(entry.path), "Space"),
    item("Abrir en navegador web", Globe, () => c.call(() => api.cloudOpenInBrowser(entry.path))),
    item("Anclar / Quitar en página Inicio", Pin, () => s.togglePinOnHomePage(pinnable(entry))),
    kSeparator,
    renameRow(c, entry, "Renombrar en la nube"),
    trashRow(c, "Mover a Papelera en la nube"),
  ];
}

function localBackgroundRows(c: MenuContext): MenuRow[] {
  const { s, pane, folder } = c;
  const ask = (kind: string, defaultValue: string) => () =>
    s.setInputModal({ kind, paneId: pane, parentPath: folder, defaultValue });
  const creation = canCreateEntriesIn(folder)
    ? [
        item("Nueva carpeta", FolderPlus, ask("new_folder", "Nueva carpeta")),
        item("Nuevo archivo de texto", FilePlus, ask("new_file", "nuevo.txt")),
        kSeparator,
      ]
    : [];
  return [
    ...creation,
    item("Pegar aquí", ClipboardPaste, () => void s.pasteFromClipboard(pane), "Ctrl+V"),
    item("Abrir en Terminal", Terminal, () => c.call(() => api.openInTerminal(folder))),
    item("Analizar espacio de carpeta", ChartPie, () => s.setDiskUsageRoot(folder)),
    item("Propiedades de carpeta", Info, () => c.call(() => api.showProperties(folder))),
  ];
}

function localEntryRows(c: MenuContext, entry: FileEntry): MenuRow[] {
  const { s, pane, folder, targets } = c;
  const copyToClipboard = (text: string, done: string) => () =>
    void copyText(text).then(() => s.pushToast(done, "info"));
  const tagsOfEntry = (s.fileTags[pathKey(entry.path)] ?? []) as TagColor[];
  const isZip = entry.extension.toLowerCase() === "zip";
  const several = targets.length > 1;

  const rows: MenuRow[] = [item("Abrir", FolderOpen, () => openEntry(pane, entry))];
  if (entry.is_dir) rows.push(item("Abrir en nueva pestaña", PanelsTopLeft, () => void s.addTab(pane, entry.path)));
  else rows.push(item("Vista previa (Quick Look)", Eye, () => s.setQuickLookPath(entry.path), "Space"));
  rows.push(
    kSeparator,
    item("Copiar", Copy, () => void s.copySelectionToClipboard(pane, false), "Ctrl+C"),
    item("Cortar", Scissors, () => void s.copySelectionToClipboard(pane, true), "Ctrl+X"),
  );
  if (s.splitView) rows.push(item("Copiar al otro panel", FolderInput, () => void s.transferToOtherPane(false), "F5"));
  rows.push(
    item("Copiar ruta completa", Copy, copyToClipboard(targets.join("\n"), "Ruta copiada al portapapeles")),
    item("Copiar nombre", Copy, copyToClipboard(targets.map(nameOf).join("\n"), "Nombre copiado al portapapeles")),
    { kind: "tags", checked: tagsOfEntry, toggle: (color) => s.toggleFileTag(targets, color) },
    kSeparator,
  );
  if (several) {
    rows.push(
      item(
        `Agrupar en carpeta (${targets.length})`,
        FolderTree,
        () =>
          s.setInputModal({
            kind: "group_selection",
            paneId: pane,
            parentPath: folder,
            selectedPaths: targets,
            defaultValue: "Carpeta agrupada",
          }),
        "Ctrl+Shift+G",
      ),
      item(`Renombrar lote (${targets.length})`, PenLine, () => s.setBulkRenamePaths(targets)),
    );
  } else {
    rows.push(renameRow(c, entry, "Renombrar"));
  }
  rows.push(
    isZip
      ? item("Extraer ZIP aquí", PackageOpen, () => void s.enqueueTransfer("extract_zip", [entry.path], extractTarget(folder, entry.name)))
      : item("Comprimir a ZIP", FileArchive, () => void s.enqueueTransfer("compress_zip", targets, zipTarget(folder, targets))),
    item("Anclar / Quitar en página Inicio", Pin, () => s.togglePinOnHomePage(pinnable(entry))),
  );
  if (entry.is_dir) {
    rows.push(
      item("Fijar en barra lateral", Star, () => s.toggleFavorite(entry.path, entry.name)),
      item("Analizar espacio", ChartPie, () => s.setDiskUsageRoot(entry.path)),
      item("Buscar duplicados aquí", CopyCheck, () => s.setDuplicatesModalRoot(entry.path)),
    );
  }
  rows.push(
    kSeparator,
    item("Abrir en Terminal", Terminal, () => c.call(() => api.openInTerminal(entry.path))),
    item("Abrir en VS Code", Code, () => c.call(() => api.openInVscode(entry.path))),
    item("Propiedades de Windows", Info, () => c.call(() => api.showProperties(entry.path)), "Alt+Enter"),
    item("Más opciones de Windows...", AppWindow, () => c.call(() => api.showNativeContextMenu(targets))),
    kSeparator,
    trashRow(c, "Mover a Papelera"),
  );
  return rows;
}

export function buildContextMenu(s: AppState, request: ContextMenuRequest): MenuRow[] {
  const pane = request.paneId;
  const folder = activeTab(s.panes[pane]).path;
  const entry = request.entry;
  const selected = s.panes[pane].selectedPaths;
  const targets = selected.length > 0 ? selected : entry ? [entry.path] : [];
  const call = (work: () => Promise<unknown>) => {
    work().catch((error) => s.pushToast(String(error), "error"));
  };
  const c: MenuContext = { s, pane, folder, targets, entry, call };
  const names = [folder, entry?.path ?? ""];
  if (names.some(isPhonePath)) return phoneRows(c);
  if (names.some(isCloudPath)) return cloudRows(c);
  return entry ? localEntryRows(c, entry) : localBackgroundRows(c);
}
