// The local paths among recent items that no longer name anything, by
// `pathKey`: asked of the back end each time the list is shown, whenever its
// paths change and at every refresh of the home page (`refresh` changes), so
// that an item another program deleted meanwhile drops out. Until the first
// answer comes, and when the question fails, nothing counts as gone.
import { useEffect, useState } from "react";

import { api } from "../../bridge/api";
import type { ActivityItem } from "../../bridge/types";
import { isVirtualPath, pathKey } from "../../lib/paths";

const kNothing: ReadonlySet<string> = new Set();

export function useGonePaths(items: readonly ActivityItem[], refresh: unknown): ReadonlySet<string> {
  const asked = items
    .map((item) => item.entry.path)
    .filter((path) => !isVirtualPath(path))
    .join("\n");
  const [gone, setGone] = useState(kNothing);
  useEffect(() => {
    if (asked === "") return setGone(kNothing);
    const paths = asked.split("\n");
    let live = true;
    api
      .getEntriesByPaths(paths)
      .then((found) => {
        if (!live) return;
        const present = new Set(found.map((entry) => pathKey(entry.path)));
        setGone(new Set(paths.map(pathKey).filter((key) => !present.has(key))));
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [asked, refresh]);
  return gone;
}
