// Where the page reaches the data schemes: the table the host publishes on the
// window before the page starts. Without it no thumbnails are requested.
import type { FileEntry } from "../../bridge/types";
import { thumbnailUrl, type SchemeOrigins } from "../../lib/thumbnails";

declare global {
  interface Window {
    __olvaneSchemeOrigins?: SchemeOrigins;
  }
}

export function entryThumbnailUrl(entry: FileEntry): string | null {
  return thumbnailUrl(entry.path, entry.category, entry.is_dir, window.__olvaneSchemeOrigins ?? {});
}
