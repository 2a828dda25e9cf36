import { describe, expect, it } from "vitest";

import type { Category, FileEntry } from "../bridge/types";
import { categoryOf, extensionOfName, matchesCategoryFilter } from "./categories";

describe("categoryOf", () => {
  it.each<[string, boolean, Category]>([
    ["png", false, "image"],
    [".JPG", false, "image"],
    ["svg", false, "image"],
    ["mkv", false, "video"],
    ["opus", false, "audio"],
    ["pdf", false, "pdf"],
    ["csv", false, "document"],
    ["iso", false, "archive"],
    ["AppImage", false, "executable"],
    ["md", false, "code"],
    ["", false, "other"],
    ["xyz", false, "other"],
    ["png", true, "folder"],
  ])("%j (folder %s) -> %s", (ext, isDir, category) => {
    expect(categoryOf(ext, isDir)).toBe(category);
  });

  it("takes the extension after the last dot", () => {
    expect(extensionOfName("a.tar.GZ")).toBe("gz");
    expect(extensionOfName("LEEME")).toBe("");
  });
});

describe("matchesCategoryFilter", () => {
  const entry = (category: Category): FileEntry => ({
    name: "x",
    path: "C:\\x",
    is_dir: category === "folder",
    is_symlink: false,
    is_hidden: false,
    is_system: false,
    is_readonly: false,
    size: 0,
    modified_ms: 0,
    created_ms: 0,
    extension: "",
    category,
  });
  it.each<[string, Category[]]>([
    ["all", ["folder", "image", "other"]],
    ["folder", ["folder"]],
    ["image", ["image"]],
    ["document", ["document", "pdf"]],
    ["code", ["code"]],
    ["media", ["video", "audio"]],
    ["archive", ["archive"]],
    ["desconocido", ["folder", "other", "executable"]],
  ])("%s", (filter, passing) => {
    const all: Category[] = ["folder", "image", "video", "audio", "code", "document", "pdf", "archive", "executable", "other"];
    const shown = all.filter((category) => matchesCategoryFilter(entry(category), filter));
    if (filter === "all" || filter === "desconocido") expect(shown).toEqual(all);
    else expect(shown).toEqual(passing);
  });
});
