// Category of an entry the page builds itself (pins, recent items), and the
// category filter of a pane.
import type { Category, FileEntry } from "../bridge/types";

const kExtensions: Array<[Category, string[]]> = [
  ["image", ["png", "jpg", "jpeg", "gif", "webp", "bmp", "ico", "svg", "avif", "heic", "heif", "tif", "tiff"]],
  ["video", ["mp4", "mkv", "mov", "avi", "webm", "wmv", "m4v", "flv"]],
  ["audio", ["mp3", "wav", "ogg", "flac", "m4a", "aac", "opus", "wma"]],
  ["pdf", ["pdf"]],
  ["document", ["doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp", "rtf", "txt", "csv"]],
  ["archive", ["zip", "rar", "7z", "tar", "gz", "bz2", "xz", "iso"]],
  ["executable", ["exe", "msi", "bat", "cmd", "ps1", "apk", "appimage", "dmg"]],
  [
    "code",
    ["rs", "ts", "tsx", "js", "jsx", "py", "go", "c", "cpp", "h", "cs", "java", "kt", "html", "css", "json", "toml", "yaml", "yml", "xml", "sql", "md", "sh"],
  ],
];

/** The extension lower-cased without one leading dot. */
export function normalizeExtension(extension: string): string {
  return extension.toLowerCase().replace(/^\./, "");
}

/** The text after the name's last ".", lower-cased; empty when there is none. */
export function extensionOfName(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

export function categoryOf(extension: string, isDir = false): Category {
  if (isDir) return "folder";
  const ext = normalizeExtension(extension);
  for (const [category, list] of kExtensions) if (list.includes(ext)) return category;
  return "other";
}

export type CategoryFilter = "all" | "folder" | "image" | "document" | "code" | "media" | "archive";

export function matchesCategoryFilter(entry: FileEntry, filter: string): boolean {
  switch (filter) {
    case "folder":
      return entry.is_dir;
    case "image":
      return entry.category === "image";
    case "document":
      return entry.category === "document" || entry.category === "pdf";
    case "code":
      return entry.category === "code";
    case "media":
      return entry.category === "video" || entry.category === "audio";
    case "archive":
      return entry.category === "archive";
    default:
      return true;
  }
}
