// "Análisis de Espacio en Disco": the two-level size tree of a folder, with
// drill-down into a folder, opening in the pane and sending to the Trash.
import { ChartPie, LoaderCircle } from "lucide-react";
import { useEffect, useMemo } from "react";

import { api } from "../../bridge/api";
import type { DiskUsageNode } from "../../bridge/types";
import { formatBytes, formatCount } from "../../lib/format";
import { useAppStore } from "../../store";
import { Figure, ModalCard } from "../panels/ModalCard";
import { useLatestAnswer, useToggledSet } from "./useLatestAnswer";
import { UsageTree } from "./UsageTree";

export default function DiskUsageModal() {
  const root = useAppStore((s) => s.diskUsageRoot) ?? "";
  const { answer: report, waiting: loading, error } = useLatestAnswer(() => api.analyzeDiskUsage(root, 2), [root], false);
  const [expanded, toggleExpanded, setExpanded] = useToggledSet();

  useEffect(() => setExpanded(new Set()), [root, setExpanded]);

  const actions = useMemo(
    () => ({
      onToggle: toggleExpanded,
      onOpen: (node: DiskUsageNode) => {
        const s = useAppStore.getState();
        s.setDiskUsageRoot(null);
        void s.navigate(s.activePane, node.is_dir ? node.path : root);
      },
      onReroot: (path: string) => useAppStore.getState().setDiskUsageRoot(path),
      onTrash: (path: string) => {
        const s = useAppStore.getState();
        s.setConfirmDelete({ paths: [path], permanent: false, paneId: s.activePane });
      },
    }),
    [toggleExpanded, root],
  );

  return (
    <ModalCard
      height="h-[82vh]"
      title="Análisis de Espacio en Disco"
      subtitle={<span title={root}>{root}</span>}
      icon={<ChartPie size={18} />}
      busy={false}
      onClose={() => useAppStore.getState().setDiskUsageRoot(null)}
      testId="disk-usage"
    >
      {report && (
        <div className="grid shrink-0 grid-cols-4 gap-2 px-5 pt-3" data-testid="usage-figures">
          <Figure label="Total ocupado" value={formatBytes(report.total_size)} />
          <Figure label="Archivos" value={formatCount(report.total_files)} />
          <Figure label="Carpetas" value={formatCount(report.total_dirs)} />
          <Figure label="Tiempo de análisis" value={`${report.elapsed_ms} ms`} />
        </div>
      )}
      {loading ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-3 text-[13px] text-[var(--text-secondary)]">
          <LoaderCircle size={26} className="animate-spin text-[var(--accent)]" />
          Midiendo las carpetas en paralelo...
        </div>
      ) : error !== null ? (
        <div role="alert" className="m-5 rounded-[10px] border border-red-500/40 bg-red-500/10 p-3 text-[13px] text-[var(--danger)]">
          {error}
        </div>
      ) : (
        report && <UsageTree nodes={report.children} expanded={expanded} actions={actions} />
      )}
    </ModalCard>
  );
}
