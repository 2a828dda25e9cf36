// The deep filter: from two characters of filter text, 120 ms after the last
// keystroke, asks the search for matches below the tab's folder.
import { useEffect, useState } from "react";

import { api } from "../../bridge/api";
import type { FileEntry } from "../../bridge/types";
import { deepHitToEntry } from "./entryRules";

const kDeepDelayMs = 120;
const kDeepLimit = 200;

export interface DeepFilter {
  results: FileEntry[];
  running: boolean;
}

const kIdle: DeepFilter = { results: [], running: false };

export function useDeepFilter(filterText: string, root: string, onHome: boolean): DeepFilter {
  const [state, setState] = useState<DeepFilter>(kIdle);
  const query = filterText.trim();

  useEffect(() => {
    if (query.length < 2 || onHome) {
      setState(kIdle);
      return;
    }
    let current = true;
    setState((previous) => ({ results: previous.results, running: true }));
    const timer = setTimeout(() => {
      api
        .searchFiles({
          query,
          root,
          use_regex: false,
          extension: null,
          min_size: null,
          max_size: null,
          only_dirs: false,
          limit: kDeepLimit,
        })
        .then((answer) => {
          const items = Array.isArray(answer.items) ? (answer.items as unknown as Array<Record<string, unknown>>) : [];
          if (current) setState({ results: items.map(deepHitToEntry), running: false });
        })
        .catch(() => current && setState(kIdle));
    }, kDeepDelayMs);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [query, root, onHome]);

  return state;
}
