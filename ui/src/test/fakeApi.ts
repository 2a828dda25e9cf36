// A stand-in for the command API in store tests: every method is a mock that
// records its calls and answers null unless a test says otherwise.
import type { DirListing, FileEntry } from "../bridge/types";

type Impl = (...args: never[]) => unknown;

// Kept on the global object: tests reload the store's modules, and every
// copy of this module must share one record.
const shared = ((globalThis as Record<string, unknown>).__olvaneFakeApi ??= {
  calls: [] as Array<[string, unknown[]]>,
  answers: new Map<string, Impl>(),
}) as { calls: Array<[string, unknown[]]>; answers: Map<string, Impl> };

export const calls = shared.calls;
const answers = shared.answers;

/** The api object: each method records its call, then answers as told (null by default). */
export const fakeApi = new Proxy({} as Record<string, (...args: unknown[]) => Promise<unknown>>, {
  get: (_target, name: string) =>
    async (...args: unknown[]) => {
      calls.push([name, args]);
      const impl = answers.get(name) as ((...a: unknown[]) => unknown) | undefined;
      return impl ? impl(...args) : null;
    },
});

export function answer(name: string, impl: Impl): void {
  answers.set(name, impl);
}

export function resetFakeApi(): void {
  calls.length = 0;
  answers.clear();
}

export function fileEntry(path: string, isDir = false, size = 0): FileEntry {
  const name = path.slice(path.lastIndexOf("\\") + 1);
  const dot = name.lastIndexOf(".");
  return {
    name,
    path,
    is_dir: isDir,
    is_symlink: false,
    is_hidden: false,
    is_system: false,
    is_readonly: false,
    size,
    modified_ms: 1,
    created_ms: 0,
    extension: isDir || dot < 0 ? "" : name.slice(dot + 1),
    category: isDir ? "folder" : "other",
  };
}

export function dirListing(path: string, names: string[] = []): DirListing {
  const entries = names.map((name) => fileEntry(`${path.replace(/\\$/, "")}\\${name}`, !name.includes(".")));
  return {
    path,
    parent: null,
    entries,
    total_dirs: entries.filter((e) => e.is_dir).length,
    total_files: entries.filter((e) => !e.is_dir).length,
    total_size: 0,
    elapsed_us: 10,
  };
}

/** A promise whose settling the test decides. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export function callsOf(name: string): unknown[][] {
  return calls.filter(([called]) => called === name).map(([, args]) => args);
}
