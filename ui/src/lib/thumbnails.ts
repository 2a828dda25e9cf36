// Thumbnail address of an entry. The host tells the page where each data
// scheme is reached (its origin); the address is "<origin>/thumb?path=...".
import type { Category } from "../bridge/types";
import { isCloudPath, isPhonePath } from "./paths";

/** Scheme name -> origin, as the host hands it to the page. */
export type SchemeOrigins = Readonly<Record<string, string>>;

const kPreviewable: readonly Category[] = ["image", "video", "pdf", "document"];

function schemeFor(path: string, category: Category): string | null {
  if (isCloudPath(path)) return kPreviewable.includes(category) ? "olvane-cloud" : null;
  if (isPhonePath(path)) return category === "image" ? "olvane-mirtal" : null;
  return kPreviewable.includes(category) ? "olvane-thumb" : null;
}

export function thumbnailUrl(
  path: string,
  category: Category,
  isDir: boolean,
  origins: SchemeOrigins,
): string | null {
  if (isDir) return null;
  const scheme = schemeFor(path, category);
  const origin = scheme ? origins[scheme] : undefined;
  if (!origin) return null;
  return `${origin.replace(/\/+$/, "")}/thumb?path=${encodeURIComponent(path)}`;
}
