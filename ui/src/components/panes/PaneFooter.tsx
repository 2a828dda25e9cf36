// The strip under a pane: totals, the selection and what runs in the background.
import { Zap } from "lucide-react";
import { useMemo } from "react";

import type { FileEntry, PaneId } from "../../bridge/types";
import { formatBytes, formatCounted, formatElapsed } from "../../lib/format";
import { isHomePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { measuredSize } from "./entryRules";

function HomeTotals() {
  const pins = useAppStore((s) => s.homePinnedEntries.length);
  const downloads = useAppStore((s) => s.homeActivity?.downloads?.length ?? 0);
  return <span>Inicio · {pins} anclados · {downloads} descargas recientes</span>;
}

function FolderTotals({ pane, visible }: { pane: PaneId; visible: FileEntry[] }) {
  const state = useAppStore((s) => s.panes[pane]);
  // A folder of 100,000 entries is walked only when the selection or the
  // sizes change, and not at all with nothing selected.
  const { chosen, size } = useMemo(() => {
    const chosen = new Set(state.selectedPaths);
    if (chosen.size === 0) return { chosen, size: 0 };
    const size = visible.reduce(
      (sum, entry) => (chosen.has(entry.path) ? sum + measuredSize(entry, state.folderSizes) : sum),
      0,
    );
    return { chosen, size };
  }, [visible, state.selectedPaths, state.folderSizes]);
  return (
    <span>
      {formatCounted(state.totalDirs, "carpeta", "carpetas")} · {formatCounted(state.totalFiles, "archivo", "archivos")}
      {chosen.size > 0 && (
        <span className="ml-2 text-[var(--accent)]" data-testid={`pane-selection-${pane}`}>
          {chosen.size} selec.{size > 0 ? ` (${formatBytes(size)})` : ""}
        </span>
      )}
    </span>
  );
}

export function PaneFooter({ pane, visible, deepRunning }: { pane: PaneId; visible: FileEntry[]; deepRunning: boolean }) {
  const onHome = useAppStore((s) => isHomePath(activeTab(s.panes[pane]).path));
  const scanning = useAppStore((s) => s.panes[pane].folderScanId !== null && !s.panes[pane].folderScanDone);
  const elapsedUs = useAppStore((s) => s.panes[pane].elapsedUs);
  return (
    <footer
      className="flex h-[21px] shrink-0 items-center gap-3 bg-[var(--surface-hover)] px-3 text-[11px] text-[var(--text-secondary)]"
      data-testid={`pane-footer-${pane}`}
    >
      <span className="min-w-0 flex-1 truncate">
        {onHome ? <HomeTotals /> : <FolderTotals pane={pane} visible={visible} />}
      </span>
      {deepRunning && <span className="text-[var(--accent)]">Buscando subcarpetas...</span>}
      {scanning && <span className="text-amber-400">Calculando tamaños...</span>}
      {!onHome && (
        <span
          className="flex items-center gap-1 font-mono text-[10px] text-green-400"
          title="Tiempo real de lectura del motor nativo"
        >
          <Zap size={10} />
          {formatElapsed(elapsedUs)}
        </span>
      )}
    </footer>
  );
}
