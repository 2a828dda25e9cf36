// The home page's three lists: pins, downloads and recent items, narrowed by
// the accent-folded words of the home search field.
import type { ActivityItem, FileEntry, HomeActivity } from "../../bridge/types";
import { cloudProviderOf, isPhonePath, nameOf, parentOf, pathKey, wordMatcher } from "../../lib/paths";
import type { HomePinnedEntry } from "../../store/organizeTypes";

export type RecentKind = "all" | "files" | "folders";

export const kDownloadsCollapsed = 3;
export const kDownloadsExpanded = 12;
export const kMaxRecent = 24;

export function hasFilterWords(filter: string): boolean {
  return filter.trim() !== "";
}

export function pinnedList(pins: HomePinnedEntry[], filter: string): HomePinnedEntry[] {
  const matches = wordMatcher(filter);
  return pins.filter((pin) => matches(`${pin.name} ${pin.path}`));
}

const activityText = (item: ActivityItem) => `${item.entry.name} ${item.folder_label} ${item.parent_dir}`;

/** The downloads that match, in the order received (all of them; the section shows 3 or 12). */
export function downloadsList(activity: HomeActivity | null, filter: string): ActivityItem[] {
  const matches = wordMatcher(filter);
  return (activity?.downloads ?? []).filter((item) => matches(activityText(item)));
}

const kNothingGone: ReadonlySet<string> = new Set();

/**
 * The front end's own recent items merged with the system's by path: a system
 * item takes a recorded one's place only when it is newer. Then the kind
 * filter, without the items whose path (by `pathKey`) is in `gone`; newest first.
 */
function recentCandidates(
  recorded: ActivityItem[],
  activity: HomeActivity | null,
  kind: RecentKind,
  gone: ReadonlySet<string>,
): ActivityItem[] {
  const byPath = new Map<string, ActivityItem>();
  for (const item of recorded) if (!byPath.has(pathKey(item.entry.path))) byPath.set(pathKey(item.entry.path), item);
  for (const item of activity?.recent_items ?? []) {
    const key = pathKey(item.entry.path);
    const known = byPath.get(key);
    if (!known || item.activity_ms > known.activity_ms) byPath.set(key, item);
  }
  return [...byPath.entries()]
    .filter(([key]) => !gone.has(key))
    .map(([, item]) => item)
    .filter((item) => (kind === "files" ? !item.entry.is_dir : kind === "folders" ? item.entry.is_dir : true))
    .sort((a, b) => b.activity_ms - a.activity_ms);
}

const firstRecent = (candidates: ActivityItem[], filter: string) => {
  const matches = wordMatcher(filter);
  return candidates.filter((item) => matches(activityText(item))).slice(0, kMaxRecent);
};

/** The merged recent items of the kind that match the words; newest first, at most 24. */
export function recentList(
  recorded: ActivityItem[],
  activity: HomeActivity | null,
  kind: RecentKind,
  filter: string,
  gone: ReadonlySet<string> = kNothingGone,
): ActivityItem[] {
  return firstRecent(recentCandidates(recorded, activity, kind, gone), filter);
}

/** A row a section keeps in the page, and whether the filter words show it. */
export interface KeptRow<T> {
  item: T;
  shown: boolean;
}

/**
 * The rows a filtered section keeps in the page: those it shows without the
 * words and those it shows with them, in the order of `ordered`. The rows the
 * words hide stay in the page, hidden, so that clearing or widening the filter
 * shows them again instead of building them anew.
 */
export function keptRows<T>(ordered: readonly T[], unfiltered: readonly T[], filtered: readonly T[]): KeptRow<T>[] {
  const kept = new Set(unfiltered);
  const shown = new Set(filtered);
  return ordered.filter((item) => kept.has(item) || shown.has(item)).map((item) => ({ item, shown: shown.has(item) }));
}

/** The recent items' rows: `recentList` with and without the words. */
export function recentRows(
  recorded: ActivityItem[],
  activity: HomeActivity | null,
  kind: RecentKind,
  filter: string,
  gone: ReadonlySet<string> = kNothingGone,
): KeptRow<ActivityItem>[] {
  const candidates = recentCandidates(recorded, activity, kind, gone);
  return keptRows(candidates, firstRecent(candidates, ""), firstRecent(candidates, filter));
}

export function pinnedPathSet(pins: HomePinnedEntry[]): Set<string> {
  return new Set(pins.map((pin) => pathKey(pin.path)));
}

/** A pin as an entry to show and open. */
export function pinEntry(pin: HomePinnedEntry): FileEntry {
  return {
    name: pin.name,
    path: pin.path,
    is_dir: pin.is_dir,
    extension: pin.extension,
    category: pin.category,
    is_symlink: false,
    is_hidden: false,
    is_system: false,
    is_readonly: false,
    size: 0,
    modified_ms: pin.pinned_at,
    created_ms: pin.pinned_at,
  };
}

/** Under a pin's name: the provider, "Móvil", the parent folder's name, or the path itself. */
export function pinSubtitle(path: string): string {
  const provider = cloudProviderOf(path);
  if (provider) return provider === "gdrive" ? "Google Drive" : "OneDrive";
  if (isPhonePath(path)) return "Móvil";
  const parent = parentOf(path);
  return parent ? nameOf(parent) : path;
}

/** Where a dragged path not found among the source pane's entries is taken for a folder: no dot in its last part. */
export function looksLikeFolder(path: string): boolean {
  return !nameOf(path).includes(".");
}
