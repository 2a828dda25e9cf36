// The answer of a back-end request that runs again whenever its inputs change:
// only the newest request's answer or failure is kept, and a waiting flag
// tells a request is out.
import { useCallback, useEffect, useRef, useState, type DependencyList } from "react";

export interface LatestAnswer<T> {
  answer: T | null;
  waiting: boolean;
  error: string | null;
}

/** `keepAnswer`: the previous answer stays while the next one is awaited. */
export function useLatestAnswer<T>(request: () => Promise<T>, inputs: DependencyList, keepAnswer: boolean): LatestAnswer<T> {
  const [state, setState] = useState<LatestAnswer<T>>({ answer: null, waiting: true, error: null });
  const latest = useRef(0);

  useEffect(() => {
    const ticket = ++latest.current;
    setState((previous) => ({ answer: keepAnswer ? previous.answer : null, waiting: true, error: null }));
    request().then(
      (answer) => {
        if (ticket === latest.current) setState({ answer, waiting: false, error: null });
      },
      (failure) => {
        if (ticket === latest.current) setState((previous) => ({ answer: previous.answer, waiting: false, error: String(failure) }));
      },
    );
    // The request is a new closure each render; its inputs say when it changes.
  }, inputs);

  return state;
}

/** A set of paths with a toggle, e.g. marked files or expanded folders. */
export function useToggledSet(): [ReadonlySet<string>, (path: string) => void, (paths: ReadonlySet<string>) => void] {
  const [paths, setPaths] = useState<ReadonlySet<string>>(() => new Set());
  const toggle = useCallback((path: string) => {
    setPaths((previous) => {
      const next = new Set(previous);
      if (!next.delete(path)) next.add(path);
      return next;
    });
  }, []);
  return [paths, toggle, setPaths];
}
