// The rows of the disk usage tree over a virtualised list: each row is a
// node at its depth, with its share of the parent as a bar.
import { useVirtualizer } from "@tanstack/react-virtual";
import { ChevronDown, ChevronRight, FolderOpen, Trash2 } from "lucide-react";
import { memo, useMemo, useRef } from "react";

import type { DiskUsageNode } from "../../bridge/types";
import { formatBytes, formatCount } from "../../lib/format";
import { IconAction } from "../IconAction";
import { usageBarTone, usageBarWidth, usageIndentPx, visibleUsageRows, type BarTone } from "./usageRules";

const kRowHeight = 44;
const kBarColours: Record<BarTone, string> = {
  rose: "bg-rose-500",
  amber: "bg-amber-500",
  accent: "bg-[var(--accent)]",
};

interface UsageActions {
  onToggle: (path: string) => void;
  onOpen: (node: DiskUsageNode) => void;
  onReroot: (path: string) => void;
  onTrash: (path: string) => void;
}

interface UsageRowProps {
  node: DiskUsageNode;
  depth: number;
  isExpanded: boolean;
  actions: UsageActions;
}

const UsageRowView = memo(function UsageRowView({ node, depth, isExpanded, actions }: UsageRowProps) {
  const hasChildren = node.children.length > 0;
  return (
    <div
      data-testid="usage-row"
      data-path={node.path}
      data-depth={depth}
      className="group flex h-[44px] flex-col justify-center gap-1 pr-3 hover:bg-[var(--surface-hover)]"
      style={{ paddingLeft: usageIndentPx(depth) }}
    >
      <div className="flex items-center gap-1.5 text-[12.5px]">
        {hasChildren ? (
          <button
            type="button"
            aria-label={isExpanded ? "Contraer" : "Expandir"}
            aria-expanded={isExpanded}
            className="flex size-[18px] shrink-0 items-center justify-center rounded text-[var(--text-muted)] hover:bg-[var(--surface-active)]"
            onClick={() => actions.onToggle(node.path)}
          >
            {isExpanded ? <ChevronDown size={13} /> : <ChevronRight size={13} />}
          </button>
        ) : (
          <span className="flex size-[18px] shrink-0 items-center justify-center" data-testid="usage-leaf">
            <span className="size-[5px] rounded-full bg-[var(--text-muted)]" />
          </span>
        )}
        <span
          title={node.path}
          className={`min-w-0 flex-1 truncate ${node.is_dir ? "cursor-pointer font-medium hover:underline" : ""}`}
          onClick={node.is_dir ? () => actions.onReroot(node.path) : undefined}
        >
          {node.name}
        </span>
        <span className="flex shrink-0 gap-0.5 opacity-0 group-hover:opacity-100 focus-within:opacity-100">
          <IconAction size="row" title="Abrir en explorador" onClick={() => actions.onOpen(node)}>
            <FolderOpen size={13} />
          </IconAction>
          <IconAction size="row" title="Enviar a Papelera" onClick={() => actions.onTrash(node.path)}>
            <Trash2 size={13} />
          </IconAction>
        </span>
        <span className="min-w-[5.5rem] shrink-0 text-right text-[11.5px] whitespace-nowrap text-[var(--text-muted)] tabular-nums">
          {node.is_dir ? `${formatCount(node.file_count)} arch.` : "Archivo"}
        </span>
        <span className="w-[4.5rem] shrink-0 text-right font-medium tabular-nums">{formatBytes(node.size)}</span>
        <span className="w-[3.5rem] shrink-0 text-right text-[11.5px] text-[var(--text-secondary)] tabular-nums">
          {node.percent.toFixed(1)}%
        </span>
      </div>
      <div className="ml-[24px] h-[4px] overflow-hidden rounded-full bg-[var(--surface-active)]">
        <div
          data-testid="usage-bar"
          data-tone={usageBarTone(node.percent)}
          className={`h-full rounded-full ${kBarColours[usageBarTone(node.percent)]}`}
          style={{ width: `${usageBarWidth(node.percent)}%` }}
        />
      </div>
    </div>
  );
});

export function UsageTree({ nodes, expanded, actions }: { nodes: DiskUsageNode[]; expanded: ReadonlySet<string>; actions: UsageActions }) {
  const rows = useMemo(() => visibleUsageRows(nodes, expanded), [nodes, expanded]);
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => kRowHeight,
    getItemKey: (index) => rows[index].node.path,
    overscan: 10,
    initialRect: { width: 700, height: 500 },
  });
  return (
    <div ref={scroller} className="mx-5 my-3 min-h-0 flex-1 overflow-auto rounded-[10px] border border-[var(--border-subtle)] bg-[var(--surface-card)]" data-testid="usage-tree">
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => {
          const { node, depth } = rows[item.index];
          return (
            <div key={item.key} className="absolute left-0 w-full" style={{ top: item.start, height: kRowHeight }}>
              <UsageRowView node={node} depth={depth} isExpanded={expanded.has(node.path)} actions={actions} />
            </div>
          );
        })}
      </div>
    </div>
  );
}
