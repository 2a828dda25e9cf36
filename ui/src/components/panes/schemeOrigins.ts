// Where the page reaches the data schemes: the table the host gives the page.
// Without it no thumbnails are requested.
import { schemeOrigins } from "../../bridge/transport";
import type { FileEntry } from "../../bridge/types";
import { thumbnailUrl } from "../../lib/thumbnails";

export function entryThumbnailUrl(entry: FileEntry): string | null {
  return thumbnailUrl(entry.path, entry.category, entry.is_dir, schemeOrigins());
}
