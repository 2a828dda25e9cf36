import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { SearchQuery } from "../../bridge/types";
import { deferred } from "../../test/fakeApi";
import { buildSearchQuery, createSearchRunner, kSearchDelayMs } from "./searchRunner";

const query = (text: string): SearchQuery => buildSearchQuery({
  query: text,
  regex: false,
  onlyDirs: false,
  currentFolderOnly: false,
  extension: "",
  folder: "C:\\obra",
});

describe("search query", () => {
  const base = { query: "informe 2026", regex: false, onlyDirs: false, currentFolderOnly: false, extension: "", folder: "T:\\obra" };
  const cases: Array<[name: string, change: Partial<typeof base>, expected: Partial<SearchQuery>]> = [
    ["plain", {}, { query: "informe 2026", root: null, extension: null, use_regex: false, only_dirs: false }],
    ["the query goes as typed", { query: "  a  b " }, { query: "  a  b " }],
    ["current folder only", { currentFolderOnly: true }, { root: "T:\\obra" }],
    ["current folder on a cloud folder", { currentFolderOnly: true, folder: "gdrive://root" }, { root: "gdrive://root" }],
    ["extension trimmed", { extension: "  pdf " }, { extension: "pdf" }],
    ["blank extension is none", { extension: "   " }, { extension: null }],
    ["flags", { regex: true, onlyDirs: true }, { use_regex: true, only_dirs: true }],
  ];
  for (const [name, change, expected] of cases) {
    it(name, () => {
      const built = buildSearchQuery({ ...base, ...change });
      expect(built).toMatchObject({ ...expected, min_size: null, max_size: null, limit: 150 });
    });
  }
});

describe("search runner", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function runner() {
    const asked: string[] = [];
    const answers = new Map<string, ReturnType<typeof deferred<string>>>();
    const seen: string[] = [];
    const run = createSearchRunner<string>({
      search: (q) => {
        asked.push(q.query);
        const answer = deferred<string>();
        answers.set(q.query, answer);
        return answer.promise;
      },
      onStart: () => seen.push("loading"),
      onResult: (result) => seen.push(`result ${result}`),
      onError: (text) => seen.push(`error ${text}`),
    });
    return { run, asked, answers, seen };
  }

  it("waits 45 ms after the last change and sends an empty query too", () => {
    const { run, asked } = runner();
    run.schedule(query("i"));
    vi.advanceTimersByTime(kSearchDelayMs - 1);
    run.schedule(query("in"));
    vi.advanceTimersByTime(kSearchDelayMs - 1);
    expect(asked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(asked).toEqual(["in"]);
    run.schedule(query(""));
    vi.advanceTimersByTime(kSearchDelayMs);
    expect(asked).toEqual(["in", ""]);
  });

  it("drops an answer that arrives after a newer query was asked", async () => {
    const { run, answers, seen } = runner();
    run.schedule(query("old"));
    vi.advanceTimersByTime(kSearchDelayMs);
    run.schedule(query("new"));
    vi.advanceTimersByTime(kSearchDelayMs);
    answers.get("new")!.resolve("N");
    await vi.runAllTimersAsync();
    answers.get("old")!.resolve("O");
    answers.get("old")!.reject("late failure");
    await vi.runAllTimersAsync();
    expect(seen).toEqual(["loading", "loading", "result N"]);
  });

  it("drops an answer whose query changed while it waited, even without a newer answer", async () => {
    const { run, answers, seen } = runner();
    run.schedule(query("a"));
    vi.advanceTimersByTime(kSearchDelayMs);
    run.schedule(query("ab"));
    answers.get("a")!.resolve("A");
    await vi.runAllTimersAsync();
    expect(seen).toEqual(["loading", "loading"]);
  });

  it("reports the newest query's failure, and nothing after cancel", async () => {
    const { run, answers, seen } = runner();
    run.schedule(query("["));
    vi.advanceTimersByTime(kSearchDelayMs);
    answers.get("[")!.reject("Regex inválido: missing ]");
    await vi.runAllTimersAsync();
    run.schedule(query("x"));
    vi.advanceTimersByTime(kSearchDelayMs);
    run.cancel();
    answers.get("x")!.resolve("X");
    await vi.runAllTimersAsync();
    expect(seen).toEqual(["loading", "error Regex inválido: missing ]", "loading"]);
  });
});
