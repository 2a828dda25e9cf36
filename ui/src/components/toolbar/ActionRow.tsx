// The action row of the full toolbar; labels show only when the toolbar is
// wide enough, and a toolbar too narrow for every button folds the less used
// ones, down to the clipboard and the view switch, into a "more" menu at the
// row's end.
import {
  ChartPie,
  ClipboardPaste,
  Copy,
  CopyCheck,
  Ellipsis,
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
import { canCreateEntriesIn, isVirtualPath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab, type ViewMode } from "../../store/paneModel";
import { FoldedMenu, type FoldableAction } from "./FoldedMenu";
import { NavButtons } from "./NavButtons";
import { ToolButton } from "./ToolButton";
import { type ActionPlace, foldedActions, kSeparatedPlaces } from "./toolbarRules";

// Each view with its rank among the actions that give way.
const kViews: Array<[ViewMode, string, typeof List, number]> = [
  ["details", "Vista Detalles", List, 12],
  ["compact", "Vista Compacta Power User", Rows3, 11],
  ["grid", "Vista Cuadrícula con Miniaturas", LayoutGrid, 10],
];

function Separator() {
  return <span className="mx-1 h-4 w-px shrink-0 bg-[var(--border-strong)]" />;
}

/**
 * The action row of a toolbar `width` pixels wide; with `navigation` the
 * toolbar's navigation buttons lead it.
 */
export function ActionRow({ paneId, width, navigation }: { paneId: PaneId; width: number; navigation: boolean }) {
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
  const actions: Array<FoldableAction & { rank: number; place: ActionPlace }> = [
    ...(canCreateEntriesIn(path)
      ? [
          {
            rank: 14,
            place: "files" as const,
            title: "Nueva carpeta (Ctrl+Shift+N)",
            label: from(640, "Nueva carpeta"),
            Icon: FolderPlus,
            run: () => newItem("new_folder", "Nueva carpeta"),
          },
          {
            rank: 4,
            place: "files" as const,
            title: "Nuevo archivo",
            label: from(940, "Archivo"),
            Icon: FilePlus,
            run: () => newItem("new_file", "nuevo.txt"),
          },
        ]
      : []),
    {
      rank: 8,
      place: "clipboard",
      title: "Copiar (Ctrl+C)",
      Icon: Copy,
      disabled: !hasSelection,
      run: () => void store().copySelectionToClipboard(paneId, false),
    },
    {
      rank: 7,
      place: "clipboard",
      title: "Cortar (Ctrl+X)",
      Icon: Scissors,
      disabled: !hasSelection,
      run: () => void store().copySelectionToClipboard(paneId, true),
    },
    {
      rank: 9,
      place: "clipboard",
      title: "Pegar (Ctrl+V)",
      Icon: ClipboardPaste,
      run: () => void store().pasteFromClipboard(paneId),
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
    ...kViews.map(([mode, title, Icon, rank]) => ({
      rank,
      place: "views" as const,
      title,
      Icon,
      raised: tab.viewMode === mode,
      run: () => store().setViewMode(paneId, mode),
    })),
    {
      rank: 13,
      place: "views",
      title: "Panel Inspector lateral (Alt+P)",
      Icon: PanelRight,
      raised: inspectorOpen,
      run: () => store().toggleInspector(),
    },
  ];
  const away = foldedActions(width, actions, navigation);
  const shown = (place: ActionPlace) =>
    actions
      .filter((action, index) => action.place === place && !away.has(index))
      .map(({ title, label, Icon, raised, disabled, run }) => (
        <ToolButton key={title} title={title} label={label} raised={raised} disabled={disabled} onClick={run}>
          <Icon size={13} />
        </ToolButton>
      ));
  // The left side's groups, each after a separator but the first.
  const groups = [
    navigation ? [<NavButtons key="navigation" paneId={paneId} toolbarWidth={width} />] : [],
    ...kSeparatedPlaces.map(shown),
  ];
  const left = groups
    .filter((group) => group.length > 0)
    .flatMap((group, index) => (index === 0 ? group : [<Separator key={`separator-${index}`} />, ...group]));
  const folded = actions.filter((_, index) => away.has(index));

  return (
    <div className="flex h-[28px] items-center gap-0.5 px-2">
      {left}
      <span className="flex-1" />
      {shown("toggles")}
      {shown("views")}
      {folded.length > 0 && (
        <FoldedMenu
          actions={folded}
          title="Más acciones"
          align="end"
          menuTestId="more-actions"
          className="flex size-[24.5px] shrink-0 items-center justify-center rounded-md text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] data-[state=open]:bg-[var(--surface-active)]"
        >
          <Ellipsis size={13} />
        </FoldedMenu>
      )}
    </div>
  );
}
