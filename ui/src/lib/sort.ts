// The order entries are shown in: folders first in either direction, then by
// the chosen key, ties broken by name; names compare ignoring case and accents.
import type { FileEntry, SortDir, SortKey } from "../bridge/types";
import { collationLocale } from "./collation";

// Made when first needed: building it takes several milliseconds of the
// page's start, before its first commands leave. The collators every order of
// the page uses: names at base sensitivity, extensions plainly, both in the
// locale of collation.ts.
let nameCollator: Intl.Collator | null = null;
let extensionCollator: Intl.Collator | null = null;

function compareNames(a: string, b: string): number {
  nameCollator ??= new Intl.Collator(collationLocale(), { sensitivity: "base" });
  return nameCollator.compare(a, b);
}

function compareExtensions(a: string, b: string): number {
  extensionCollator ??= new Intl.Collator(collationLocale());
  return extensionCollator.compare(a, b);
}

function compareKey(a: FileEntry, b: FileEntry, key: SortKey): number {
  switch (key) {
    case "size":
      return a.size - b.size || compareNames(a.name, b.name);
    case "modified":
      return a.modified_ms - b.modified_ms || compareNames(a.name, b.name);
    case "type":
      return compareExtensions(a.extension, b.extension) || compareNames(a.name, b.name);
    default:
      return compareNames(a.name, b.name);
  }
}

/** Returns a new sorted list; the input is left as it was. */
export function sortEntries(entries: readonly FileEntry[], key: SortKey, dir: SortDir): FileEntry[] {
  const sign = dir === "desc" ? -1 : 1;
  return [...entries].sort((a, b) => {
    if (a.is_dir !== b.is_dir) return a.is_dir ? -1 : 1;
    return sign * compareKey(a, b, key);
  });
}
