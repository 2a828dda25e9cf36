// The inspector for several selected entries: totals, tagging and group actions.
import type { FileEntry } from "../../bridge/types";
import { formatBytes, formatCounted } from "../../lib/format";
import { isVirtualPath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { Card, CardTitle, CopyButton, TagDots, TextButton } from "./DetailsBits";
import { batchZipPath, selectionTotal } from "./detailsRules";

const store = () => useAppStore.getState();

function GroupAction({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" onClick={onClick} className="btn-tactile w-full rounded-md border border-[var(--border-subtle)] px-2.5 py-1.5 text-left text-[12px] hover:bg-[var(--surface-hover)]">
      {label}
    </button>
  );
}

export function MultiSelection({ entries }: { entries: FileEntry[] }) {
  const folderSizes = useAppStore((s) => s.panes[s.activePane].folderSizes);
  const folder = useAppStore((s) => activeTab(s.panes[s.activePane]).path);
  const paths = entries.map((entry) => entry.path);
  const dirs = entries.filter((entry) => entry.is_dir).length;

  const group = () => {
    const s = store();
    s.setInputModal({ kind: "group_selection", paneId: s.activePane, parentPath: folder, selectedPaths: paths, defaultValue: "Carpeta agrupada" });
  };
  return (
    <div className="flex flex-col gap-2.5">
      <Card testId="inspector-multi">
        <div className="flex items-center gap-2.5">
          <span className="flex size-9 items-center justify-center rounded-full bg-[var(--accent)] text-[14px] font-bold text-white">{entries.length}</span>
          <div className="min-w-0">
            <div className="text-[13px] font-semibold">{entries.length} elementos seleccionados</div>
            <div className="text-[11.5px] text-[var(--text-muted)]">{formatBytes(selectionTotal(entries, folderSizes))}</div>
          </div>
        </div>
        <div className="mt-1.5 flex items-center justify-between text-[11.5px] text-[var(--text-muted)]">
          {formatCounted(dirs, "carpeta", "carpetas")} · {formatCounted(entries.length - dirs, "archivo", "archivos")}
          <CopyButton text={paths.join("\n")} />
        </div>
      </Card>
      <Card>
        <CardTitle>
          Etiquetar selección
          <TextButton onClick={() => store().clearFileTags(paths)}>Limpiar</TextButton>
        </CardTitle>
        <TagDots active={[]} onToggle={(color) => store().toggleFileTag(paths, color)} />
      </Card>
      {!isVirtualPath(folder) && (
        <div className="flex flex-col gap-1.5">
          <GroupAction label="Agrupar en nueva carpeta" onClick={group} />
          <GroupAction label="Renombrar en lote" onClick={() => store().setBulkRenamePaths(paths)} />
          <GroupAction label="Comprimir selección a ZIP" onClick={() => void store().enqueueTransfer("compress_zip", paths, batchZipPath(folder))} />
        </div>
      )}
    </div>
  );
}
