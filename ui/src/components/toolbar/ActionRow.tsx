// The action row of the full toolbar; labels show only when the toolbar is
// wide enough, and a toolbar too narrow for every button folds the less used
// ones into a "more" menu at the row's end.
import {
  ChartPie,
  ClipboardPaste,
  Copy,
  CopyCheck,
  Eye,
  EyeOff,
  FilePlus,
  FolderPlus,
  HardDrive,
  LayoutGrid,
  List,
  PanelRight,
  Rows3,
  Scissors,
  SquareTerminal,
  WandSparkles,
} from "lucide-react";

import { api } from "../../bridge/api";
import type { PaneId } from "../../bridge/types";
import { isVirtualPath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab, type ViewMode } from "../../store/paneModel";
import { ToolButton } from "./ToolButton";
import { keptActions } from "./toolbarRules";
import { MoreActions, type FoldableAction } from "./MoreActions";

const kViews: Array<[ViewMode, string, typeof List]> = [
  ["details", "Vista Detalles", List],
  ["compact", "Vista Compacta Power User", Rows3],
  ["grid", "Vista Cuadrícula con Miniaturas", LayoutGrid],
];

type Place = "files" | "tools" | "toggles";

export function ActionRow({ paneId, width }: { paneId: PaneId; width: number }) {
  const tab = useAppStore((s) => activeTab(s.panes[paneId]));
  const hasSelection = useAppStore((s) => s.panes[paneId].selectedPaths.length > 0);
  const showHidden = useAppStore((s) => s.showHidden);
  const autoFolderSizes = useAppStore((s) => s.autoFolderSizes);
  const inspectorOpen = useAppStore((s) => s.inspectorOpen);
  const store = useAppStore.getState;
  const from = (min: number, label: string) => (width >= min ? label : undefined);
  const path = tab.path;

  const handleBulkRename = () => {
    const pane = store().panes[paneId];
    const paths = pane.selectedPaths.length > 0 ? pane.selectedPaths : pane.entries.map((entry) => entry.path);
    if (paths.length === 0) store().pushToast("No hay archivos para renombrar", "warning");
    else store().setBulkRenamePaths(paths);
  };
  const newItem = (kind: string, defaultValue: string) =>
    store().setInputModal({ kind, paneId, parentPath: path, defaultValue });

  // In row order, each in its place of the row; `rank` 0 gives way first.
  const foldable: Array<FoldableAction & { rank: number; place: Place }> = [
    {
      rank: 4,
      place: "files",
      title: "Nuevo archivo",
      label: from(940, "Archivo"),
      Icon: FilePlus,
      run: () => newItem("new_file", "nuevo.txt"),
    },
    {
      rank: 3,
      place: "tools",
      title: "Renombrado masivo con Regex y vista previa",
      label: from(820, "Renombrar lote"),
      Icon: WandSparkles,
      run: handleBulkRename,
    },
    {
      rank: 2,
      place: "tools",
      title: "Analizar uso de espacio en esta carpeta",
      label: from(820, "Espacio"),
      Icon: ChartPie,
      run: () => store().setDiskUsageRoot(path),
    },
    ...(isVirtualPath(path)
      ? []
      : [
          {
            rank: 1,
            place: "tools" as const,
            title: "Buscar archivos duplicados con BLAKE3 (Ctrl+Shift+D)",
            label: from(940, "Duplicados"),
            Icon: CopyCheck,
            run: () => store().setDuplicatesModalRoot(path),
          },
        ]),
    {
      rank: 0,
      place: "tools",
      title: "Abrir en Windows Terminal aquí",
      label: from(940, "Terminal"),
      Icon: SquareTerminal,
      run: () => api.openInTerminal(path).catch((error) => store().pushToast(String(error), "error")),
    },
    {
      rank: 5,
      place: "toggles",
      title: "Calcular tamaño real de carpetas en segundo plano",
      label: from(640, "Tamaños"),
      Icon: HardDrive,
      raised: autoFolderSizes,
      run: () => store().toggleAutoFolderSizes(),
    },
    {
      rank: 6,
      place: "toggles",
      title: showHidden ? "Ocultar archivos ocultos (Ctrl+H)" : "Mostrar archivos ocultos (Ctrl+H)",
      Icon: showHidden ? Eye : EyeOff,
      raised: showHidden,
      run: () => store().toggleHidden(),
    },
  ];
  const givingWay = [...foldable].sort((a, b) => a.rank - b.rank);
  const away = new Set(givingWay.slice(0, foldable.length - keptActions(width, foldable.length)));
  const shown = (place: Place) =>
    foldable
      .filter((action) => action.place === place && !away.has(action))
      .map(({ title, label, Icon, raised, run }) => (
        <ToolButton key={title} title={title} label={label} raised={raised} onClick={run}>
          <Icon size={13} />
        </ToolButton>
      ));
  const folded = foldable.filter((action) => away.has(action));

  return (
    <div className="flex h-[28px] items-center gap-0.5 px-2">
      <ToolButton title="Nueva carpeta (Ctrl+Shift+N)" label={from(640, "Nueva carpeta")} onClick={() => newItem("new_folder", "Nueva carpeta")}>
        <FolderPlus size={13} />
      </ToolButton>
      {shown("files")}
      <span className="mx-1 h-4 w-px bg-[var(--border-strong)]" />
      <ToolButton title="Copiar (Ctrl+C)" disabled={!hasSelection} onClick={() => void store().copySelectionToClipboard(paneId, false)}>
        <Copy size={13} />
      </ToolButton>
      <ToolButton title="Cortar (Ctrl+X)" disabled={!hasSelection} onClick={() => void store().copySelectionToClipboard(paneId, true)}>
        <Scissors size={13} />
      </ToolButton>
      <ToolButton title="Pegar (Ctrl+V)" onClick={() => void store().pasteFromClipboard(paneId)}>
        <ClipboardPaste size={13} />
      </ToolButton>
      <span className="mx-1 h-4 w-px bg-[var(--border-strong)]" />
      {shown("tools")}
      <span className="flex-1" />
      {shown("toggles")}
      {kViews.map(([mode, title, Icon]) => (
        <ToolButton key={mode} title={title} raised={tab.viewMode === mode} onClick={() => store().setViewMode(paneId, mode)}>
          <Icon size={13} />
        </ToolButton>
      ))}
      <ToolButton title="Panel Inspector lateral (Alt+P)" raised={inspectorOpen} onClick={() => store().toggleInspector()}>
        <PanelRight size={13} />
      </ToolButton>
      {folded.length > 0 && <MoreActions actions={folded} />}
    </div>
  );
}
