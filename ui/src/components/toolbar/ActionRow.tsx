// The action row of the full toolbar; labels show only when the toolbar is wide enough.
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

const kViews: Array<[ViewMode, string, typeof List]> = [
  ["details", "Vista Detalles", List],
  ["compact", "Vista Compacta Power User", Rows3],
  ["grid", "Vista Cuadrícula con Miniaturas", LayoutGrid],
];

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

  return (
    <div className="flex h-[28px] items-center gap-0.5 px-2">
      <ToolButton title="Nueva carpeta (Ctrl+Shift+N)" label={from(640, "Nueva carpeta")} onClick={() => newItem("new_folder", "Nueva carpeta")}>
        <FolderPlus size={13} />
      </ToolButton>
      <ToolButton title="Nuevo archivo" label={from(940, "Archivo")} onClick={() => newItem("new_file", "nuevo.txt")}>
        <FilePlus size={13} />
      </ToolButton>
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
      <ToolButton title="Renombrado masivo con Regex y vista previa" label={from(820, "Renombrar lote")} onClick={handleBulkRename}>
        <WandSparkles size={13} />
      </ToolButton>
      <ToolButton title="Analizar uso de espacio en esta carpeta" label={from(820, "Espacio")} onClick={() => store().setDiskUsageRoot(path)}>
        <ChartPie size={13} />
      </ToolButton>
      {!isVirtualPath(path) && (
        <ToolButton
          title="Buscar archivos duplicados con BLAKE3 (Ctrl+Shift+D)"
          label={from(940, "Duplicados")}
          onClick={() => store().setDuplicatesModalRoot(path)}
        >
          <CopyCheck size={13} />
        </ToolButton>
      )}
      <ToolButton
        title="Abrir en Windows Terminal aquí"
        label={from(940, "Terminal")}
        onClick={() => api.openInTerminal(path).catch((error) => store().pushToast(String(error), "error"))}
      >
        <SquareTerminal size={13} />
      </ToolButton>
      <span className="flex-1" />
      <ToolButton
        title="Calcular tamaño real de carpetas en segundo plano"
        label={from(640, "Tamaños")}
        raised={autoFolderSizes}
        onClick={() => store().toggleAutoFolderSizes()}
      >
        <HardDrive size={13} />
      </ToolButton>
      <ToolButton
        title={showHidden ? "Ocultar archivos ocultos (Ctrl+H)" : "Mostrar archivos ocultos (Ctrl+H)"}
        raised={showHidden}
        onClick={() => store().toggleHidden()}
      >
        {showHidden ? <Eye size={13} /> : <EyeOff size={13} />}
      </ToolButton>
      {kViews.map(([mode, title, Icon]) => (
        <ToolButton key={mode} title={title} raised={tab.viewMode === mode} onClick={() => store().setViewMode(paneId, mode)}>
          <Icon size={13} />
        </ToolButton>
      ))}
      <ToolButton title="Panel Inspector lateral (Alt+P)" raised={inspectorOpen} onClick={() => store().toggleInspector()}>
        <PanelRight size={13} />
      </ToolButton>
    </div>
  );
}
