// Pure rules of the duplicates dialog: its quick roots and the marks that keep
// the newest copy of each group.
import type { DuplicateReport, SystemInfo } from "../../bridge/types";
import { pathKey, usableDrives } from "../../lib/paths";

export const kMinSizes: ReadonlyArray<[number, string]> = [
  [1024, "Mín. 1 KB"],
  [102400, "Mín. 100 KB"],
  [1048576, "Mín. 1 MB"],
  [10485760, "Mín. 10 MB"],
];

export const kStartMinSize = 1024;

export interface QuickRoot {
  path: string;
  label: string;
  isDrive: boolean;
}

const kQuickFolderIcons = new Set(["downloads", "documents", "desktop"]);

/**
 * Downloads, Documents and Desktop from quick access (in their order), then
 * every drive with a size and a file system, each path once.
 */
export function quickRoots(info: SystemInfo | null): QuickRoot[] {
  const roots: QuickRoot[] = [];
  const seen = new Set<string>();
  const add = (root: QuickRoot) => {
    const key = pathKey(root.path);
    if (seen.has(key)) return;
    seen.add(key);
    roots.push(root);
  };
  for (const item of info?.quick_access ?? []) {
    if (kQuickFolderIcons.has(item.icon)) add({ path: item.path, label: item.name, isDrive: false });
  }
  for (const drive of usableDrives(info)) {
    const letter = drive.path.replace(/\\+$/, "");
    add({ path: drive.path, label: drive.label.trim() !== "" ? `${drive.label} (${letter})` : letter, isDrive: true });
  }
  return roots;
}

/** Every file but the first (the newest) of each group. */
export function marksKeepingNewest(report: DuplicateReport): Set<string> {
  return new Set(report.duplicate_groups.flatMap((group) => group.files.slice(1).map((file) => file.path)));
}
