// The one table of global keyboard shortcuts. The window's key handler walks
// it in order; the command palette lists the same rows by their labels.
//
// Tier 1 rows act everywhere, also in text fields; tier 2 rows only outside
// them. The first row whose keys match decides: when its guard holds it acts,
// otherwise the key keeps its default action (unless the row always prevents).
// A modifier a row does not name is not looked at; `shift: false` means
// "without Shift". Letters are compared in lower case; "Ctrl" is Ctrl or Meta.
import { api } from "../bridge/api";
import { canCreateEntriesIn, defaultAnalysisRoot, isVirtualPath } from "../lib/paths";
import type { AppState } from "../store";
import { activeTab } from "../store/paneModel";

export const kFocusAddressEvent = "olvane:focus-address";
export const kFocusFilterEvent = "olvane:focus-filter";

export interface KeyPress {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

interface KeySpec {
  /** Compared in lower case when one character long, else exactly. */
  key: string;
  /** Also matches this physical key, whatever the layout. */
  code?: string;
  ctrl?: boolean;
  alt?: boolean;
  shift?: boolean;
}

export interface Shortcut {
  id: string;
  label: string;
  /** The keys as the window shows them in hints. */
  keys: string;
  tier: 1 | 2;
  match: KeySpec[];
  /** When false the row does nothing; the key keeps its default unless `alwaysPrevent`. */
  when?: (s: AppState) => boolean;
  alwaysPrevent?: boolean;
  /** The event is also stopped from reaching the page. */
  stop?: boolean;
  /** While a dialog is open the row acts only when this holds (the dialog's own toggle). */
  overDialogs?: (s: AppState) => boolean;
  run: (s: AppState, press: KeyPress) => void;
}

const folderOf = (s: AppState) => activeTab(s.panes[s.activePane]).path;
const selectionOf = (s: AppState) => s.panes[s.activePane].selectedPaths;
const hasSelection = (s: AppState) => selectionOf(s).length > 0;
const singleSelection = (s: AppState) => selectionOf(s).length === 1;
const send = (name: string) => () => window.dispatchEvent(new Event(name));

export const kShortcuts: readonly Shortcut[] = [
  {
    id: "palette-toggle",
    label: "Mostrar u ocultar la paleta de comandos",
    keys: "Ctrl+K",
    tier: 1,
    match: [{ key: "k", ctrl: true }],
    run: (s) => s.setCommandPaletteOpen(!s.commandPaletteOpen),
  },
  {
    id: "palette-open",
    label: "Abrir la paleta de comandos",
    keys: "Ctrl+Shift+P",
    tier: 1,
    match: [{ key: "p", ctrl: true, shift: true }],
    run: (s) => s.setCommandPaletteOpen(true),
  },
  {
    id: "instant-search",
    label: "Buscar en todo el equipo",
    keys: "Ctrl+Shift+F",
    tier: 1,
    match: [{ key: "f", ctrl: true, shift: true }],
    run: (s) => s.setSearchModalOpen(true),
  },
  {
    id: "focus-address",
    label: "Escribir una ruta en la barra de direcciones",
    keys: "Ctrl+L",
    tier: 1,
    match: [{ key: "l", ctrl: true }, { key: "d", alt: true }],
    run: send(kFocusAddressEvent),
  },
  {
    id: "focus-filter",
    label: "Filtrar la carpeta",
    keys: "Ctrl+F",
    tier: 1,
    match: [{ key: "f", ctrl: true, shift: false }],
    run: send(kFocusFilterEvent),
  },
  {
    id: "toggle-sidebar",
    label: "Mostrar u ocultar el panel lateral",
    keys: "Ctrl+B",
    tier: 1,
    match: [{ key: "b", ctrl: true, shift: false }],
    run: (s) => s.toggleSidebar(),
  },
  {
    id: "duplicates",
    label: "Buscar duplicados",
    keys: "Ctrl+Shift+D",
    tier: 1,
    match: [{ key: "d", code: "KeyD", ctrl: true, shift: true }],
    stop: true,
    overDialogs: (s) => s.duplicatesModalRoot !== null,
    run: (s) =>
      s.setDuplicatesModalRoot(s.duplicatesModalRoot !== null ? null : defaultAnalysisRoot(folderOf(s), s.systemInfo)),
  },
  {
    id: "toggle-inspector",
    label: "Panel Inspector lateral",
    keys: "Alt+P",
    tier: 1,
    match: [{ key: "p", alt: true }],
    run: (s) => s.toggleInspector(),
  },
  {
    id: "view-details",
    label: "Vista Detalles",
    keys: "Ctrl+1",
    tier: 1,
    match: [{ key: "1", ctrl: true, shift: false }],
    run: (s) => s.setViewMode(s.activePane, "details"),
  },
  {
    id: "view-compact",
    label: "Vista Compacta",
    keys: "Ctrl+2",
    tier: 1,
    match: [{ key: "2", ctrl: true, shift: false }],
    run: (s) => s.setViewMode(s.activePane, "compact"),
  },
  {
    id: "view-grid",
    label: "Vista Cuadrícula",
    keys: "Ctrl+3",
    tier: 1,
    match: [{ key: "3", ctrl: true, shift: false }],
    run: (s) => s.setViewMode(s.activePane, "grid"),
  },
  {
    id: "split-view",
    label: "Dos paneles",
    keys: "F3",
    tier: 1,
    match: [{ key: "F3" }],
    run: (s) => s.toggleSplitView(),
  },
  {
    id: "new-tab",
    label: "Nueva pestaña de Inicio",
    keys: "Ctrl+T",
    tier: 2,
    match: [{ key: "t", ctrl: true, shift: false }],
    run: (s) => void s.addTab(s.activePane),
  },
  {
    id: "reopen-tab",
    label: "Reabrir la pestaña cerrada",
    keys: "Ctrl+Shift+T",
    tier: 2,
    match: [{ key: "t", ctrl: true, shift: true }],
    run: (s) => s.reopenClosedTab(),
  },
  {
    id: "close-tab",
    label: "Cerrar pestaña",
    keys: "Ctrl+W",
    tier: 2,
    match: [{ key: "w", ctrl: true }],
    run: (s) => s.closeTab(s.activePane, s.panes[s.activePane].activeTabId),
  },
  {
    id: "group-selection",
    label: "Agrupar la selección en una carpeta",
    keys: "Ctrl+Shift+G",
    tier: 2,
    match: [{ key: "g", ctrl: true, shift: true }],
    alwaysPrevent: true,
    when: (s) => !isVirtualPath(folderOf(s)) && hasSelection(s),
    run: (s) =>
      s.setInputModal({
        kind: "group_selection",
        paneId: s.activePane,
        parentPath: folderOf(s),
        selectedPaths: selectionOf(s),
        defaultValue: "Carpeta agrupada",
      }),
  },
  {
    id: "new-folder",
    label: "Nueva carpeta",
    keys: "Ctrl+Shift+N",
    tier: 2,
    match: [{ key: "n", ctrl: true, shift: true }],
    alwaysPrevent: true,
    when: (s) => canCreateEntriesIn(folderOf(s)),
    run: (s) =>
      s.setInputModal({ kind: "new_folder", paneId: s.activePane, parentPath: folderOf(s), defaultValue: "Nueva carpeta" }),
  },
  {
    id: "toggle-hidden",
    label: "Mostrar u ocultar archivos ocultos",
    keys: "Ctrl+H",
    tier: 2,
    match: [{ key: "h", ctrl: true }],
    run: (s) => s.toggleHidden(),
  },
  {
    id: "back",
    label: "Atrás",
    keys: "Alt+←",
    tier: 2,
    match: [{ key: "ArrowLeft", alt: true }],
    run: (s) => s.goBack(s.activePane),
  },
  {
    id: "forward",
    label: "Adelante",
    keys: "Alt+→",
    tier: 2,
    match: [{ key: "ArrowRight", alt: true }],
    run: (s) => s.goForward(s.activePane),
  },
  {
    id: "up",
    label: "Subir carpeta",
    keys: "Alt+↑",
    tier: 2,
    match: [{ key: "ArrowUp", alt: true }],
    run: (s) => s.goUp(s.activePane),
  },
  {
    id: "up-backspace",
    label: "Subir carpeta",
    keys: "Retroceso",
    tier: 2,
    match: [{ key: "Backspace" }],
    when: (s) => s.quickLookPath === null && !s.commandPaletteOpen && !s.searchModalOpen,
    run: (s) => s.goUp(s.activePane),
  },
  {
    id: "other-pane",
    label: "Cambiar al otro panel",
    keys: "Tab",
    tier: 2,
    match: [{ key: "Tab" }],
    when: (s) => s.splitView && !s.commandPaletteOpen && !s.searchModalOpen,
    run: (s) => s.setActivePane(s.activePane === "left" ? "right" : "left"),
  },
  {
    id: "copy",
    label: "Copiar",
    keys: "Ctrl+C",
    tier: 2,
    match: [{ key: "c", ctrl: true }],
    when: hasSelection,
    run: (s) => void s.copySelectionToClipboard(s.activePane, false),
  },
  {
    id: "cut",
    label: "Cortar",
    keys: "Ctrl+X",
    tier: 2,
    match: [{ key: "x", ctrl: true }],
    when: hasSelection,
    run: (s) => void s.copySelectionToClipboard(s.activePane, true),
  },
  {
    id: "paste",
    label: "Pegar",
    keys: "Ctrl+V",
    tier: 2,
    match: [{ key: "v", ctrl: true }],
    run: (s) => void s.pasteFromClipboard(s.activePane),
  },
  {
    id: "rename",
    label: "Renombrar",
    keys: "F2",
    tier: 2,
    match: [{ key: "F2" }],
    when: singleSelection,
    run: (s) => {
      const path = selectionOf(s)[0];
      const entry = s.panes[s.activePane].entries.find((candidate) => candidate.path === path);
      if (!entry) return;
      s.setInputModal({
        kind: "rename",
        paneId: s.activePane,
        parentPath: folderOf(s),
        targetPath: entry.path,
        defaultValue: entry.name,
      });
    },
  },
  {
    id: "refresh-or-copy",
    label: "Actualizar (o copiar al otro panel)",
    keys: "F5",
    tier: 2,
    match: [{ key: "F5" }],
    run: (s) => {
      if (s.splitView && hasSelection(s)) void s.transferToOtherPane(false);
      else void s.refreshPane(s.activePane);
    },
  },
  {
    id: "move-other-pane",
    label: "Mover al otro panel",
    keys: "F6",
    tier: 2,
    match: [{ key: "F6" }],
    when: (s) => s.splitView && hasSelection(s),
    run: (s) => void s.transferToOtherPane(true),
  },
  {
    id: "delete",
    label: "Eliminar",
    keys: "Supr",
    tier: 2,
    match: [{ key: "Delete" }],
    when: hasSelection,
    run: (s, press) =>
      s.setConfirmDelete({ paths: selectionOf(s), permanent: press.shiftKey, paneId: s.activePane }),
  },
  {
    id: "properties",
    label: "Propiedades",
    keys: "Alt+Enter",
    tier: 2,
    match: [{ key: "Enter", alt: true }],
    when: singleSelection,
    run: (s) => void api.showProperties(selectionOf(s)[0]).catch(() => {}),
  },
];

function keyMatches(spec: KeySpec, press: KeyPress): boolean {
  const ctrl = press.ctrlKey || press.metaKey;
  if (spec.ctrl !== undefined && spec.ctrl !== ctrl) return false;
  if (spec.alt !== undefined && spec.alt !== press.altKey) return false;
  if (spec.shift !== undefined && spec.shift !== press.shiftKey) return false;
  if (spec.code !== undefined && press.code === spec.code) return true;
  return spec.key.length === 1 ? press.key.toLowerCase() === spec.key : press.key === spec.key;
}

/** The row that decides a key press, or undefined when no row's keys match. */
export function findShortcut(press: KeyPress, inTextField: boolean): Shortcut | undefined {
  return kShortcuts.find((row) => (row.tier === 1 || !inTextField) && row.match.some((spec) => keyMatches(spec, press)));
}

export function isTextField(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== "string") return false;
  const element = target as HTMLElement;
  return element.tagName === "INPUT" || element.tagName === "TEXTAREA" || element.isContentEditable;
}

/** Whether a dialog with a backdrop is open: it keeps the keys to itself. */
export function dialogOpen(s: AppState): boolean {
  return (
    s.inputModal !== null ||
    s.confirmDelete !== null ||
    s.bulkRenamePaths !== null ||
    s.diskUsageRoot !== null ||
    s.duplicatesModalRoot !== null ||
    s.cloudConnectModalProvider !== null ||
    s.mirtalModalOpen ||
    s.defaultExplorerModalOpen ||
    s.mcpModalOpen
  );
}

/** Handles one key press against the store's state; returns the id of the row that acted. */
export function handleGlobalKey(event: KeyboardEvent, state: AppState): string | null {
  const row = findShortcut(event, isTextField(event.target));
  if (!row) return null;
  if (dialogOpen(state) && !row.overDialogs?.(state)) return null;
  const acts = row.when === undefined || row.when(state);
  if (acts || row.alwaysPrevent) event.preventDefault();
  if (!acts) return null;
  if (row.stop) event.stopPropagation();
  row.run(state, event);
  return row.id;
}
