// The palette's items: the fixed actions, then saved workspaces, drives,
// sidebar folders and recent folders. Each action reads the store when it runs.
import {
  Activity,
  Bot,
  Cloud,
  Columns2,
  CopyCheck,
  Database,
  Eye,
  FolderClock,
  FolderPlus,
  HardDrive,
  LayoutTemplate,
  Moon,
  Palette,
  PanelLeft,
  PanelRight,
  PenLine,
  PieChart,
  Plus,
  RotateCcw,
  Search,
  Settings,
  Smartphone,
  Sun,
  Terminal,
  Folder,
  type LucideIcon,
} from "lucide-react";

import { api } from "../../bridge/api";
import { driveLetter, globalIndexRoots } from "../../lib/indexRoots";
import { canCreateEntriesIn, defaultAnalysisRoot } from "../../lib/paths";
import { kShortcuts } from "../../shortcuts/keymap";
import type { AppState } from "../../store";
import { activeTab } from "../../store/paneModel";

export type PaletteCategory = "Acción" | "Ir a" | "Reciente";

export interface PaletteCommand {
  id: string;
  label: string;
  subtitle?: string;
  shortcut?: string;
  category: PaletteCategory;
  icon: LucideIcon;
  run: () => void;
}

/** The store fields the list is built from; it is rebuilt when one changes. */
export type PaletteInputs = Pick<
  AppState,
  | "systemInfo"
  | "pinnedHomeItems"
  | "cloudAccounts"
  | "mirtalStatus"
  | "recentPaths"
  | "workspaces"
  | "dark"
  | "activePane"
  | "panes"
>;

const kRecentShown = 8;

/** The keys of a global shortcut, as the one shortcut table shows them. */
function keysOf(shortcutId: string): string | undefined {
  return kShortcuts.find((row) => row.id === shortcutId)?.keys;
}

const kAccentItems: Array<[string, string]> = [
  ["crimson", "Carmesí"],
  ["sapphire", "Zafiro"],
  ["emerald", "Esmeralda"],
  ["violet", "Violeta"],
];

export function buildPaletteCommands(inputs: PaletteInputs, store: () => AppState): PaletteCommand[] {
  const folder = activeTab(inputs.panes[inputs.activePane]).path;
  const analysisRoot = defaultAnalysisRoot(folder, inputs.systemInfo);
  const action = (
    id: string,
    label: string,
    icon: LucideIcon,
    run: (s: AppState) => void,
    extra: { subtitle?: string; shortcut?: string } = {},
  ): PaletteCommand => ({ id, label, icon, category: "Acción", run: () => run(store()), ...extra });
  const goTo = (id: string, label: string, icon: LucideIcon, run: (s: AppState) => void, subtitle?: string): PaletteCommand => ({
    id,
    label,
    icon,
    category: "Ir a",
    run: () => run(store()),
    ...(subtitle !== undefined ? { subtitle } : {}),
  });
  const navigateActive = (path: string) => (s: AppState) => void s.navigate(s.activePane, path);
  const cloudItem = (provider: "gdrive" | "onedrive", label: string) =>
    goTo(`cloud-${provider}`, label, Cloud, (s) => {
      if (s.cloudAccounts.some((account) => account.provider === provider && account.connected))
        void s.navigate(s.activePane, `${provider}://root`);
      else s.setCloudConnectModalProvider(provider);
    });
  const phone = inputs.mirtalStatus;

  const fixed: PaletteCommand[] = [
    action("global-search", "Búsqueda instantánea global", Search, (s) => s.setSearchModalOpen(true), {
      subtitle: "Buscar archivos en todo el índice en milisegundos",
      shortcut: keysOf("instant-search"),
    }),
    action("toggle-sidebar", "Mostrar / Ocultar panel lateral", PanelLeft, (s) => s.toggleSidebar(), {
      subtitle: "Ganar espacio horizontal para archivos y Vista Dividida",
      shortcut: keysOf("toggle-sidebar"),
    }),
    action("toggle-inspector", "Mostrar / Ocultar Panel Inspector", PanelRight, (s) => s.toggleInspector(), {
      subtitle: "Vista previa en vivo, metadatos, etiquetas y acciones rápidas",
      shortcut: keysOf("toggle-inspector"),
    }),
    action("find-duplicates", "Buscar archivos duplicados (BLAKE3)", CopyCheck, (s) => s.setDuplicatesModalRoot(analysisRoot), {
      subtitle: analysisRoot,
      shortcut: keysOf("duplicates"),
    }),
    action(
      "save-workspace",
      "Guardar disposición actual como Espacio de Trabajo",
      LayoutTemplate,
      (s) =>
        s.setInputModal({ kind: "save_workspace", paneId: s.activePane, parentPath: folder, defaultValue: "Mi espacio" }),
      { subtitle: "Guarda paneles y rutas actuales en la barra lateral" },
    ),
    action(
      "reindex-now",
      "Re-indexar búsqueda global ahora",
      Database,
      (s) => {
        const roots = globalIndexRoots(s.systemInfo);
        if (roots.length > 0) api.startSearchIndex(roots, s.systemInfo?.is_elevated ?? false).catch(() => {});
      },
      { subtitle: "Actualizar el índice en RAM y caché en disco" },
    ),
    ...kAccentItems.map(([accent, name]) =>
      action(`accent-${accent}`, `Color de acento: ${name}`, Palette, (s) => s.setAccent(accent)),
    ),
    action("antigravity-mcp", "Conectar con Antigravity (MCP)", Bot, (s) => s.setMcpModalOpen(true), {
      subtitle: "Abrir panel de estado, permisos y registro de mcp_config.json",
    }),
    action("default-explorer", "Explorador predeterminado de Windows", Settings, (s) => s.setDefaultExplorerModalOpen(true), {
      subtitle: "Establecer Olvane o restaurar el Explorador de Windows (HKCU)",
    }),
    action("split-view", "Alternar Panel Dual (Vista dividida)", Columns2, (s) => s.toggleSplitView(), {
      subtitle: "Abrir o cerrar segundo panel lado a lado",
      shortcut: keysOf("split-view"),
    }),
    action("new-tab", "Nueva pestaña en carpeta actual", Plus, (s) => void s.addTab(s.activePane), {
      shortcut: keysOf("new-tab"),
    }),
    action("reopen-tab", "Reabrir última pestaña cerrada", RotateCcw, (s) => s.reopenClosedTab(), {
      shortcut: keysOf("reopen-tab"),
    }),
    ...(canCreateEntriesIn(folder)
      ? [
          action(
            "new-folder",
            "Crear nueva carpeta aquí",
            FolderPlus,
            (s) => s.setInputModal({ kind: "new_folder", paneId: s.activePane, parentPath: folder, defaultValue: "Nueva carpeta" }),
            { shortcut: keysOf("new-folder") },
          ),
        ]
      : []),
    action(
      "bulk-rename",
      "Renombrado masivo con Regex",
      PenLine,
      (s) => {
        const pane = s.panes[s.activePane];
        s.setBulkRenamePaths(pane.selectedPaths.length > 0 ? pane.selectedPaths : pane.entries.map((entry) => entry.path));
      },
      { subtitle: "Renombrar múltiples archivos con vista previa y deshacer" },
    ),
    action("disk-usage", "Analizar espacio en disco de carpeta actual", PieChart, (s) => s.setDiskUsageRoot(folder), {
      subtitle: folder,
    }),
    action("terminal", "Abrir Windows Terminal aquí", Terminal, () => api.openInTerminal(folder).catch(() => {}), {
      subtitle: folder,
    }),
    action("ops-drawer", "Abrir cola de operaciones (Copias / ZIP)", Activity, (s) => s.setOperationsDrawerOpen(true)),
    action("toggle-hidden", "Mostrar / Ocultar archivos ocultos y del sistema", Eye, (s) => s.toggleHidden(), {
      shortcut: keysOf("toggle-hidden"),
    }),
    action(
      "toggle-theme",
      inputs.dark ? "Cambiar a Grafito Claro" : "Cambiar a Mirtal Obsidian (Negro Absoluto)",
      inputs.dark ? Sun : Moon,
      (s) => s.setTheme(!s.dark),
    ),
    cloudItem("gdrive", "Google Drive (Conexión directa · Sin descarga local)"),
    cloudItem("onedrive", "OneDrive (Nube)"),
    goTo(
      "mirtal-mobile",
      phone.connected ? `Móvil · ${phone.device}` : "Conectar Móvil (Mirtal APK con PIN)",
      Smartphone,
      (s) => {
        if (s.mirtalStatus.connected) void s.navigate(s.activePane, "mirtal://root");
        else s.setMirtalModalOpen(true);
      },
    ),
  ];

  const workspaces = inputs.workspaces.map((workspace) =>
    goTo(
      `ws-${workspace.id}`,
      `Espacio: ${workspace.name}`,
      LayoutTemplate,
      (s) => void s.applyWorkspace(workspace.id),
      workspace.splitView ? `${workspace.leftPath} | ${workspace.rightPath}` : workspace.leftPath,
    ),
  );
  const drives = (inputs.systemInfo?.drives ?? []).map((drive) => {
    const letter = driveLetter(drive.path);
    const label = drive.label.trim() !== "" ? `${drive.label} (${letter})` : `Disco (${letter})`;
    return goTo(`drive-${drive.path}`, label, HardDrive, navigateActive(drive.path), drive.path);
  });
  const pins = inputs.pinnedHomeItems.map((item) =>
    goTo(`pin-${item.id}`, item.name, Folder, navigateActive(item.path), item.path),
  );
  const recent = inputs.recentPaths.slice(0, kRecentShown).map(
    (path): PaletteCommand => ({
      id: `recent-${path}`,
      label: path,
      category: "Reciente",
      icon: FolderClock,
      run: () => navigateActive(path)(store()),
    }),
  );
  return [...fixed, ...workspaces, ...drives, ...pins, ...recent];
}

/** Plain substring filter over label, subtitle and category, after trimming and lower-casing the query. */
export function filterPaletteCommands(commands: PaletteCommand[], query: string): PaletteCommand[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return commands;
  return commands.filter((command) =>
    [command.label, command.subtitle ?? "", command.category].some((text) => text.toLowerCase().includes(needle)),
  );
}
