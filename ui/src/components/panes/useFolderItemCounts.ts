// Item counts of the folders a pane draws: asked once per listing, in batches
// after the rendered folders have stayed the same for 40 ms.
import { useEffect, useRef, useState } from "react";

import { api } from "../../bridge/api";
import type { FileEntry, FolderItemCount } from "../../bridge/types";
import { isCountablePath } from "./entryRules";

const kBatchDelayMs = 40;

export type ItemCounts = Record<string, FolderItemCount | null>;

export function useFolderItemCounts(paths: string[], showHidden: boolean, entries: FileEntry[]): ItemCounts {
  const [counts, setCounts] = useState<ItemCounts>({});
  const asked = useRef({ set: new Set<string>(), entries, showHidden });
  const key = paths.join("\n");

  useEffect(() => {
    const memory = asked.current;
    if (memory.entries !== entries || memory.showHidden !== showHidden) {
      asked.current = { set: new Set(), entries, showHidden };
    }
    const set = asked.current.set;
    const wanted = key === "" ? [] : key.split("\n").filter((path) => isCountablePath(path) && !set.has(path));
    if (wanted.length === 0) return;
    const timer = setTimeout(() => {
      wanted.forEach((path) => set.add(path));
      api
        .countFolderItems(wanted, showHidden)
        .then((answer) =>
          setCounts((previous) => {
            const next = { ...previous };
            wanted.forEach((path, index) => (next[path] = answer[index] ?? null));
            return next;
          }),
        )
        .catch(() => {});
    }, kBatchDelayMs);
    return () => clearTimeout(timer);
  }, [key, showHidden, entries]);

  return counts;
}
