// Pure rules of the disk usage tree: which rows show, their indent and bars.
import type { DiskUsageNode } from "../../bridge/types";

export interface UsageRow {
  node: DiskUsageNode;
  depth: number;
}

/** The rows in order: each node, then its children when it is expanded. */
export function visibleUsageRows(nodes: readonly DiskUsageNode[], expanded: ReadonlySet<string>, depth = 0): UsageRow[] {
  const rows: UsageRow[] = [];
  for (const node of nodes) {
    rows.push({ node, depth });
    if (node.children.length > 0 && expanded.has(node.path)) rows.push(...visibleUsageRows(node.children, expanded, depth + 1));
  }
  return rows;
}

export function usageIndentPx(depth: number): number {
  return 12 + 22 * depth;
}

export type BarTone = "rose" | "amber" | "accent";

export function usageBarTone(percent: number): BarTone {
  if (percent >= 40) return "rose";
  if (percent >= 20) return "amber";
  return "accent";
}

/** Every bar shows, however small its share. */
export function usageBarWidth(percent: number): number {
  return Math.max(1, percent);
}
