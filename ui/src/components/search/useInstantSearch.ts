// The instant search's state: the query, its filters and the newest answer.
// Every change of the inputs, of the active folder or of the index's progress
// runs the query again after the wait.
import { useEffect, useMemo, useState } from "react";

import { api } from "../../bridge/api";
import type { SearchResult } from "../../bridge/types";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { queryWords } from "./markWords";
import { buildSearchQuery, createSearchRunner } from "./searchRunner";

export const kSearchSeedKey = "olvane:search-seed";

/** The text the home page handed over, taken once. */
function takeSeed(): string {
  try {
    const seed = sessionStorage.getItem(kSearchSeedKey) ?? "";
    sessionStorage.removeItem(kSearchSeedKey);
    return seed;
  } catch {
    return "";
  }
}

export interface SearchFlags {
  regex: boolean;
  onlyDirs: boolean;
  currentFolderOnly: boolean;
}

export function useInstantSearch() {
  const [query, setQuery] = useState(takeSeed);
  const [flags, setFlags] = useState<SearchFlags>({ regex: false, onlyDirs: false, currentFolderOnly: false });
  const [extension, setExtension] = useState("");
  const [result, setResult] = useState<SearchResult | null>(null);
  // The words the shown answer was asked for: its rows mark these, not the
  // text typed since, which has no answer yet.
  const [words, setWords] = useState<string[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [highlight, setHighlight] = useState(0);

  const folder = useAppStore((s) => activeTab(s.panes[s.activePane]).path);
  const indexedCount = useAppStore((s) => s.indexStatus?.indexed_count ?? 0);
  const indexing = useAppStore((s) => s.indexStatus?.indexing ?? false);

  const runner = useMemo(
    () =>
      createSearchRunner<{ answer: SearchResult; words: string[] }>({
        search: async (asked) => ({
          answer: await api.searchFiles(asked),
          words: asked.use_regex ? [] : queryWords(asked.query),
        }),
        onStart: () => setLoading(true),
        onResult: ({ answer, words }) => {
          setResult(answer);
          setWords(words);
          setError(null);
          setHighlight(0);
          setLoading(false);
        },
        onError: (text) => {
          setError(text);
          setLoading(false);
        },
      }),
    [],
  );
  useEffect(() => runner.cancel, [runner]);

  useEffect(() => {
    runner.schedule(buildSearchQuery({ query, extension, folder, ...flags }));
  }, [runner, query, flags, extension, folder, indexedCount, indexing]);

  return {
    query,
    setQuery,
    flags,
    setFlag: (flag: keyof SearchFlags, on: boolean) => setFlags((previous) => ({ ...previous, [flag]: on })),
    extension,
    setExtension,
    result,
    words,
    loading,
    error,
    highlight,
    setHighlight,
  };
}
