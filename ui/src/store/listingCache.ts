// Recently listed local folders, so that going back to one shows it at once.
// Module state of the page: not in the store and never persisted.
import type { DirListing } from "../bridge/types";

export const kCacheSize = 10;
export const kFreshMs = 3000;

interface Cached {
  listing: DirListing;
  ts: number;
}

const cache = new Map<string, Cached>();

function folderKey(path: string): string {
  return path.replace(/\\+$/, "").toLowerCase();
}

function cacheKey(path: string, showHidden: boolean): string {
  return (showHidden ? "1" : "0") + "|" + folderKey(path);
}

export function getCachedListing(path: string, showHidden: boolean): Cached | undefined {
  return cache.get(cacheKey(path, showHidden));
}

export function storeListing(listing: DirListing, showHidden: boolean, now = Date.now()): void {
  const key = cacheKey(listing.path, showHidden);
  cache.delete(key);
  if (cache.size >= kCacheSize) cache.delete(cache.keys().next().value!);
  cache.set(key, { listing, ts: now });
}

export function isFresh(entry: Cached, now = Date.now()): boolean {
  return now - entry.ts < kFreshMs;
}

/** Drops the listings of one folder, under both hidden settings. */
export function dropListing(path: string): void {
  const suffix = "|" + folderKey(path);
  for (const key of [...cache.keys()]) if (key.endsWith(suffix)) cache.delete(key);
}

export function dropAllListings(): void {
  cache.clear();
}
