// Typing-driven queries: each change waits 45 ms, a newer change cancels the
// wait, and an answer to anything but the newest query is dropped.
import type { SearchQuery } from "../../bridge/types";

export const kSearchDelayMs = 45;
export const kSearchLimit = 150;

export interface SearchInputs {
  query: string;
  regex: boolean;
  onlyDirs: boolean;
  currentFolderOnly: boolean;
  extension: string;
  folder: string;
}

export function buildSearchQuery(inputs: SearchInputs): SearchQuery {
  const extension = inputs.extension.trim();
  return {
    query: inputs.query,
    root: inputs.currentFolderOnly ? inputs.folder : null,
    extension: extension === "" ? null : extension,
    use_regex: inputs.regex,
    min_size: null,
    max_size: null,
    only_dirs: inputs.onlyDirs,
    limit: kSearchLimit,
  };
}

export interface SearchRunner {
  /** Starts the wait for `query`; the callbacks hear only about the newest one. */
  schedule: (query: SearchQuery) => void;
  /** Drops the wait and any answer still under way. */
  cancel: () => void;
}

interface RunnerCallbacks<Result> {
  search: (query: SearchQuery) => Promise<Result>;
  onStart: () => void;
  onResult: (result: Result) => void;
  onError: (text: string) => void;
}

export function createSearchRunner<Result>(callbacks: RunnerCallbacks<Result>): SearchRunner {
  let ticket = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    ticket += 1;
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  return {
    schedule: (query) => {
      cancel();
      const mine = ticket;
      callbacks.onStart();
      timer = setTimeout(() => {
        timer = null;
        callbacks.search(query).then(
          (result) => mine === ticket && callbacks.onResult(result),
          (error) => mine === ticket && callbacks.onError(String(error)),
        );
      }, kSearchDelayMs);
    },
    cancel,
  };
}
