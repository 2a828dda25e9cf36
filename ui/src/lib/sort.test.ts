import { afterEach, describe, expect, it, vi } from "vitest";

import type { FileEntry, SortDir, SortKey } from "../bridge/types";
import { sortEntries } from "./sort";

function entry(name: string, isDir: boolean, size = 0, modified = 0): FileEntry {
  const dot = name.lastIndexOf(".");
  return {
    name,
    path: "C:\\t\\" + name,
    is_dir: isDir,
    is_symlink: false,
    is_hidden: false,
    is_system: false,
    is_readonly: false,
    size,
    modified_ms: modified,
    created_ms: 0,
    extension: isDir || dot < 0 ? "" : name.slice(dot + 1),
    category: isDir ? "folder" : "other",
  };
}

const entries = [
  entry("b.txt", false, 10, 3),
  entry("Zeta", true, 0, 1),
  entry("a.md", false, 30, 2),
  entry("Ábaco.txt", false, 10, 1),
  entry("alfa", true, 0, 2),
  entry("c.zip", false, 20, 2),
];

describe("sortEntries", () => {
  it.each<[SortKey, SortDir, string[]]>([
    ["name", "asc", ["alfa", "Zeta", "a.md", "Ábaco.txt", "b.txt", "c.zip"]],
    ["name", "desc", ["Zeta", "alfa", "c.zip", "b.txt", "Ábaco.txt", "a.md"]],
    ["size", "asc", ["alfa", "Zeta", "Ábaco.txt", "b.txt", "c.zip", "a.md"]],
    ["size", "desc", ["Zeta", "alfa", "a.md", "c.zip", "b.txt", "Ábaco.txt"]],
    ["modified", "asc", ["Zeta", "alfa", "Ábaco.txt", "a.md", "c.zip", "b.txt"]],
    ["type", "asc", ["alfa", "Zeta", "a.md", "Ábaco.txt", "b.txt", "c.zip"]],
    ["type", "desc", ["Zeta", "alfa", "c.zip", "b.txt", "Ábaco.txt", "a.md"]],
  ])("%s %s", (key, dir, names) => {
    expect(sortEntries(entries, key, dir).map((e) => e.name)).toEqual(names);
  });

  it("returns a new list and leaves the input as it was", () => {
    const before = entries.map((e) => e.name);
    expect(sortEntries(entries, "size", "desc")).not.toBe(entries);
    expect(entries.map((e) => e.name)).toEqual(before);
  });
});

describe("sortEntries under a C locale", () => {
  // LANG=C.UTF-8 gives the runtime the POSIX collation, which orders by code point.
  const names = ["nube", "Árbol", "banco", "Zeta", "école", "apuntes", "ñandú", "Ébano"];

  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  it("compares names in the interface's language, ignoring case and accents", async () => {
    const Native = Intl.Collator;
    class PosixByDefault extends Native {
      constructor(locales?: string | string[], options?: Intl.CollatorOptions) {
        super(locales ?? "en-US-u-va-posix", options);
      }
    }
    vi.stubGlobal("Intl", Object.create(Intl, { Collator: { value: PosixByDefault } }));
    vi.resetModules();
    const { sortEntries: sortUnderPosix } = await import("./sort");
    const sorted = sortUnderPosix(
      names.map((name) => entry(name, false)),
      "name",
      "asc",
    );
    expect(sorted.map((e) => e.name)).toEqual(["apuntes", "Árbol", "banco", "Ébano", "école", "nube", "ñandú", "Zeta"]);
  });
});
