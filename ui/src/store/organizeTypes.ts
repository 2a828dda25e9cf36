// The user's own records: quick access, home pins, recent items, workspaces.
import type { ActivityItem, Category } from "../bridge/types";

export interface PinnedHomeItem {
  id: string;
  name: string;
  path: string;
  icon: string;
}

export interface HomePinnedEntry {
  id: string;
  name: string;
  path: string;
  is_dir: boolean;
  extension: string;
  category: Category;
  pinned_at: number;
}

/** A recently used item: the home view's activity record, source "olvane-recent". */
export type RecentUsedItem = ActivityItem;

export interface Workspace {
  id: string;
  name: string;
  splitView: boolean;
  leftPath: string;
  rightPath: string;
  createdAt: number;
}
