import { describe, expect, it } from "vitest";

import type { Category } from "../bridge/types";
import { fileIconStyle, folderStyle, type FolderEmblem, type IconStyle } from "./fileIcons";

describe("folderStyle", () => {
  it.each<[string | undefined, FolderEmblem]>([
    ["Descargas", "downloads"],
    ["DESCARGAS", "downloads"],
    ["descargas", "downloads"],
    ["  Downloads ", "downloads"],
    ["Imágenes", "pictures"],
    ["Música", "music"],
    ["Películas", "videos"],
    ["Escritorio", "desktop"],
    ["docs", "documents"],
    [".git", "code"],
    ["node_modules", "build"],
    ["my docs", "none"],
    [undefined, "none"],
  ])("%j -> %s", (name, emblem) => {
    const style = folderStyle(name);
    expect(style.emblem).toBe(emblem);
    expect(style.backTop).toBe("#6B7F9C");
  });
});

describe("fileIconStyle", () => {
  type Want = Pick<IconStyle, "label" | "glyph" | "topColor"> & { card?: string };
  it.each<[Category, string, Want]>([
    ["pdf", ".PDF", { label: "PDF", glyph: "pdf", topColor: "#FF5147" }],
    ["document", "docx", { label: "DOCX", glyph: "word", topColor: "#2E8BFF" }],
    ["document", "key", { label: "KEY", glyph: "slides", topColor: "#FF9F0A" }],
    ["other", "pem", { label: "PEM", glyph: "key", topColor: "#10B981" }],
    ["code", "ipynb", { label: "IPYNB", glyph: "code", topColor: "#38BDF8" }],
    ["other", "woff2", { label: "WOFF", glyph: "font", topColor: "#E879F9" }],
    ["code", "json", { label: "JSON", glyph: "braces", topColor: "#F59E0B" }],
    ["code", "sqlite3", { label: "SQLI", glyph: "db", topColor: "#6366F1" }],
    ["other", "gsheet", { label: "GSHT", glyph: "table", topColor: "#34D862" }],
    ["archive", "zip", { label: "ZIP", glyph: "archive", topColor: "#FACC15", card: "archive" }],
    ["archive", "tar", { label: "TAR", glyph: "archive", topColor: "#FB923C", card: "archive" }],
    ["archive", "iso", { label: "ISO", glyph: "disc", topColor: "#94A3B8", card: "disc" }],
    ["executable", "apk", { label: "APK", glyph: "android", topColor: "#4ADE80", card: "android" }],
    ["image", "jpeg", { label: "JPEG", glyph: "image", topColor: "#38BDF8", card: "image" }],
    ["image", "", { label: "IMG", glyph: "image", topColor: "#38BDF8", card: "image" }],
    ["video", "mkv", { label: "MKV", glyph: "video", topColor: "#818CF8", card: "video" }],
    ["audio", "", { label: "AUD", glyph: "audio", topColor: "#FB7185", card: "audio" }],
    ["code", "kotlinscript", { label: "KOTL", glyph: "code", topColor: "#38BDF8" }],
    ["executable", "", { label: "APP", glyph: "app", topColor: "#FB7185", card: "app" }],
    ["pdf", "xyz", { label: "PDF", glyph: "pdf", topColor: "#FF5147" }],
    ["document", "", { label: "DOC", glyph: "lines", topColor: "#3B82F6" }],
    ["other", "", { label: "", glyph: "generic", topColor: "#64748B" }],
    ["other", "abcdef", { label: "ABCD", glyph: "generic", topColor: "#64748B" }],
  ])("%s %j", (category, extension, want) => {
    const style = fileIconStyle(category, extension);
    expect({ label: style.label, glyph: style.glyph, topColor: style.topColor, card: style.cardMode }).toEqual({
      ...want,
      card: want.card,
    });
  });
});
