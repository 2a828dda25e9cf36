// The inspector with nothing selected (shown while operations run): the
// folder of the active tab and the pane's totals.
import { formatBytes } from "../../lib/format";
import { isHomePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { FileIcon } from "../icons/FileIcon";
import { Card, CopyButton } from "./DetailsBits";

export function NothingSelected() {
  const tab = useAppStore((s) => activeTab(s.panes[s.activePane]));
  const totals = useAppStore((s) => s.panes[s.activePane]);
  const home = isHomePath(tab.path);
  return (
    <div className="flex flex-col gap-2.5">
      <Card>
        <div className="flex flex-col items-center gap-1.5 text-center">
          <FileIcon category="folder" name={home ? "Inicio" : tab.title} size={52} />
          <div className="text-[13px] font-semibold">{tab.title}</div>
          <div className="text-[11px] break-all text-[var(--text-muted)]">{tab.path}</div>
          <CopyButton text={tab.path} />
        </div>
        {!home && (
          <div className="mt-2 flex flex-col gap-1 text-[11.5px]">
            <div className="flex justify-between"><span className="text-[var(--text-muted)]">Carpetas</span>{totals.totalDirs}</div>
            <div className="flex justify-between"><span className="text-[var(--text-muted)]">Archivos</span>{totals.totalFiles}</div>
            <div className="flex justify-between"><span className="text-[var(--text-muted)]">Peso de archivos visibles</span>{formatBytes(totals.totalSize)}</div>
          </div>
        )}
      </Card>
      <p className="px-1 text-[11.5px] leading-relaxed text-[var(--text-muted)]">
        Selecciona uno o varios archivos para ver vista previa instantánea, etiquetas y acciones rápidas.
      </p>
    </div>
  );
}
