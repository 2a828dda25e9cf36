// Which drawing an entry gets: a folder with an emblem chosen by its name, or a
// file style chosen by extension and then by category.
import type { Category } from "../bridge/types";
import { normalizeExtension } from "./categories";
import { foldAccents } from "./paths";

export type FolderEmblem =
  | "downloads"
  | "documents"
  | "pictures"
  | "videos"
  | "music"
  | "desktop"
  | "code"
  | "build"
  | "none";

export interface FolderStyle {
  backTop: string;
  backBottom: string;
  frontTop: string;
  frontBottom: string;
  crease: string;
  emblem: FolderEmblem;
}

export type Glyph =
  | "pdf"
  | "word"
  | "table"
  | "slides"
  | "markdown"
  | "lines"
  | "code"
  | "braces"
  | "db"
  | "terminal"
  | "vector"
  | "cube3d"
  | "font"
  | "key"
  | "gear"
  | "archive"
  | "disc"
  | "android"
  | "image"
  | "video"
  | "audio"
  | "app"
  | "generic";

export type CardMode = "audio" | "video" | "image" | "archive" | "disc" | "android" | "app";

export interface IconStyle {
  label: string;
  topColor: string;
  bottomColor: string;
  glyph: Glyph;
  cardMode?: CardMode;
}

const kEmblems: Array<[FolderEmblem, string[]]> = [
  ["downloads", ["downloads", "descargas"]],
  ["documents", ["documents", "documentos", "docs"]],
  ["pictures", ["pictures", "imagenes", "photos", "fotos", "images", "wallpapers"]],
  ["videos", ["videos", "movies", "peliculas"]],
  ["music", ["music", "musica", "audio", "podcasts"]],
  ["desktop", ["desktop", "escritorio"]],
  ["code", ["src", "code", "codigo", "proyectos", "projects", ".git", "github", "dev"]],
  ["build", ["node_modules", "target", "dist", "build", ".vscode", ".next", "bin", "obj"]],
];

export function folderStyle(name: string | undefined): FolderStyle {
  const folded = foldAccents(name ?? "").trim();
  const emblem = kEmblems.find(([, names]) => names.includes(folded))?.[0] ?? "none";
  return {
    backTop: "#6B7F9C",
    backBottom: "#566883",
    frontTop: "#9DB3CE",
    frontBottom: "#8199B8",
    crease: "#33415A",
    emblem,
  };
}

// Label: "EXT" is the extension in capitals, "EXT4" its first four characters.
type Row = [exts: string[], label: string, top: string, bottom: string, glyph: Glyph, card?: CardMode];

const kByExtension: Row[] = [
  [["pdf"], "PDF", "#FF5147", "#D70015", "pdf"],
  [["doc", "docx", "odt", "rtf"], "EXT", "#2E8BFF", "#0055D4", "word"],
  [["xls", "xlsx", "xlsm", "ods"], "EXT", "#34D862", "#1B8F3A", "table"],
  [["csv", "tsv"], "EXT", "#2DD4BF", "#0F766E", "table"],
  [["ppt", "pptx", "key", "odp"], "EXT", "#FF9F0A", "#C95D00", "slides"],
  [["gdoc"], "GDOC", "#2E8BFF", "#0055D4", "word"],
  [["gsheet"], "GSHT", "#34D862", "#1B8F3A", "table"],
  [["gslide"], "GSLD", "#FF9F0A", "#C95D00", "slides"],
  [["md", "markdown", "mdx"], "MD", "#38BDF8", "#0284C7", "markdown"],
  [["txt", "log"], "EXT", "#94A3B8", "#475569", "lines"],
  [["ts", "tsx"], "EXT", "#3B82F6", "#1D4ED8", "code"],
  [["js", "jsx", "mjs", "cjs"], "EXT", "#FACC15", "#CA8A04", "code"],
  [["rs"], "RS", "#FB923C", "#C2410C", "code"],
  [["py", "ipynb"], "EXT", "#38BDF8", "#2563EB", "code"],
  [["go"], "GO", "#22D3EE", "#0891B2", "code"],
  [["html", "htm"], "HTML", "#F97316", "#C2410C", "code"],
  [["css", "scss", "sass"], "EXT", "#60A5FA", "#4F46E5", "code"],
  [["vue"], "VUE", "#34D399", "#059669", "code"],
  [["svelte"], "SVLT", "#FF5A36", "#C81E1E", "code"],
  [["java", "kt", "kts"], "EXT", "#A855F7", "#6D28D9", "code"],
  [["cs", "cpp", "c", "h", "hpp"], "EXT", "#818CF8", "#4338CA", "code"],
  [["php", "rb", "swift", "dart", "lua"], "EXT", "#F472B6", "#BE185D", "code"],
  [["json", "jsonc", "toml", "yaml", "yml", "xml"], "EXT4", "#F59E0B", "#B45309", "braces"],
  [["sql", "db", "sqlite", "sqlite3"], "EXT4", "#6366F1", "#3730A3", "db"],
  [["sh", "bash", "ps1", "bat", "cmd"], "EXT", "#334155", "#0F172A", "terminal"],
  [["svg"], "SVG", "#FB923C", "#EA580C", "vector"],
  [["fig"], "FIG", "#A855F7", "#EC4899", "vector"],
  [["psd", "psb"], "EXT", "#38BDF8", "#1E3A8A", "vector"],
  [["ai", "eps"], "EXT", "#F97316", "#9A3412", "vector"],
  [["blend", "obj", "fbx", "glb", "gltf", "stl"], "EXT4", "#22D3EE", "#0284C7", "cube3d"],
  [["ttf", "otf", "woff", "woff2"], "EXT4", "#E879F9", "#9333EA", "font"],
  [["pem", "key", "crt", "cer", "pfx", "env"], "EXT4", "#10B981", "#047857", "key"],
  [["dll", "sys", "ini", "cfg", "conf", "reg"], "EXT4", "#64748B", "#334155", "gear"],
  [["zip"], "ZIP", "#FACC15", "#CA8A04", "archive", "archive"],
  [["rar"], "RAR", "#C084FC", "#7E22CE", "archive", "archive"],
  [["7z", "tar", "gz", "bz2", "xz", "zst"], "EXT", "#FB923C", "#C2410C", "archive", "archive"],
  [["iso", "img", "dmg"], "EXT", "#94A3B8", "#475569", "disc", "disc"],
  [["apk", "aab"], "EXT", "#4ADE80", "#16A34A", "android", "android"],
];

// Label when the extension is empty; otherwise EXT4 (pdf always "PDF").
type CategoryRow = [label: string, top: string, bottom: string, glyph: Glyph, card?: CardMode];

const kByCategory: Partial<Record<Category, CategoryRow>> = {
  image: ["IMG", "#38BDF8", "#0284C7", "image", "image"],
  video: ["VID", "#818CF8", "#4338CA", "video", "video"],
  audio: ["AUD", "#FB7185", "#E11D48", "audio", "audio"],
  code: ["CODE", "#38BDF8", "#0369A1", "code"],
  archive: ["ZIP", "#FACC15", "#CA8A04", "archive", "archive"],
  executable: ["APP", "#FB7185", "#BE123C", "app", "app"],
  pdf: ["PDF", "#FF5147", "#D70015", "pdf"],
  document: ["DOC", "#3B82F6", "#1D4ED8", "lines"],
};

function withCard(style: IconStyle, card: CardMode | undefined): IconStyle {
  return card ? { ...style, cardMode: card } : style;
}

export function fileIconStyle(category: Category, extension = ""): IconStyle {
  const ext = normalizeExtension(extension);
  const upper = ext.toUpperCase();
  const row = kByExtension.find(([exts]) => exts.includes(ext));
  if (row) {
    const [, label, topColor, bottomColor, glyph, card] = row;
    const text = label === "EXT" ? upper : label === "EXT4" ? upper.slice(0, 4) : label;
    return withCard({ label: text, topColor, bottomColor, glyph }, card);
  }
  const byCategory = kByCategory[category];
  if (!byCategory) return { label: upper.slice(0, 4), topColor: "#64748B", bottomColor: "#334155", glyph: "generic" };
  const [emptyLabel, topColor, bottomColor, glyph, card] = byCategory;
  const label = category === "pdf" ? "PDF" : ext === "" ? emptyLabel : upper.slice(0, 4);
  return withCard({ label, topColor, bottomColor, glyph }, card);
}
