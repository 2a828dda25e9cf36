import { describe, expect, it } from "vitest";

import type { SystemInfo } from "../bridge/types";
import {
  addressSteps,
  cloudProviderOf,
  defaultAnalysisRoot,
  foldAccents,
  isCloudPath,
  isHomePath,
  isPhonePath,
  isVirtualPath,
  matchesWords,
  nameOf,
  parentOf,
  tabTitle,
  tagColorOf,
} from "./paths";

describe("nameOf", () => {
  it.each([
    ["C:\\", "C:\\"],
    ["C:\\Users\\ana\\", "ana"],
    ["C:\\Users\\ana\\nota.txt", "nota.txt"],
    ["D:", "D:\\"],
    ["D:/fotos/2024/", "2024"],
    ["\\\\", "\\\\"],
    ["", ""],
    ["solo", "solo"],
  ])("%j -> %j", (path, name) => {
    expect(nameOf(path)).toBe(name);
  });
});

describe("parentOf", () => {
  it.each([
    ["C:\\Users", "C:\\"],
    ["C:\\Users\\ana\\", "C:\\Users"],
    ["C:/Users/ana", "C:\\Users"],
    ["C:\\", null],
    ["C:", null],
    ["nota.txt", null],
    ["\\raiz", null],
    ["", null],
  ])("%j -> %j", (path, parent) => {
    expect(parentOf(path)).toBe(parent);
  });
});

describe("addressSteps", () => {
  it.each([
    ["", []],
    ["C:\\", [{ label: "C:", path: "C:\\" }]],
    [
      "C:/Users\\ana\\",
      [
        { label: "C:", path: "C:\\" },
        { label: "Users", path: "C:\\Users" },
        { label: "ana", path: "C:\\Users\\ana" },
      ],
    ],
    [
      "a\\\\b",
      [
        { label: "a", path: "a" },
        { label: "b", path: "a\\b" },
      ],
    ],
  ])("%j", (path, steps) => {
    expect(addressSteps(path)).toEqual(steps);
  });
});

describe("virtual locations", () => {
  it.each([
    // path, home, cloud provider, phone, tag colour, virtual
    ["olvane://home", true, null, false, null, true],
    [" OLVANE://HOME ", true, null, false, null, true],
    ["gdrive://root", false, "gdrive", false, null, true],
    ["onedrive://abc", false, "onedrive", false, null, true],
    ["GDRIVE://root", false, null, false, null, false],
    [" gdrive://root", false, null, false, null, false],
    ["mirtal://root/DCIM", false, null, true, null, true],
    ["Mirtal://root", false, null, false, null, false],
    ["tag://red", false, null, false, "red", true],
    ["TAG://Blue", false, null, false, "blue", true],
    ["tag://black", false, null, false, null, true],
    ["C:\\tag://red", false, null, false, null, false],
  ])("%j", (path, home, provider, phone, tag, virtual) => {
    expect(isHomePath(path)).toBe(home);
    expect(cloudProviderOf(path)).toBe(provider);
    expect(isCloudPath(path)).toBe(provider !== null);
    expect(isPhonePath(path)).toBe(phone);
    expect(tagColorOf(path)).toBe(tag);
    expect(isVirtualPath(path)).toBe(virtual);
  });
});

describe("tabTitle", () => {
  it.each([
    ["olvane://home", "Inicio"],
    ["tag://red", "Etiqueta · Urgente"],
    ["tag://AMBER", "Etiqueta · Revisar"],
    ["tag://black", "Etiqueta"],
    ["gdrive://root/x", "Google Drive"],
    ["onedrive://root", "OneDrive"],
    ["mirtal://root", "Móvil"],
    ["C:\\Users\\ana\\", "ana"],
    ["E:", "E:\\"],
  ])("%j -> %j", (path, title) => {
    expect(tabTitle(path)).toBe(title);
  });
});

describe("defaultAnalysisRoot", () => {
  const drive = (path: string, total: number, fs: string) => ({
    path,
    label: "",
    fs_type: fs,
    drive_type: "fixed" as const,
    total_bytes: total,
    free_bytes: 0,
    used_bytes: 0,
  });
  const info = (over: Partial<SystemInfo>): SystemInfo => ({
    drives: [],
    quick_access: [],
    is_elevated: false,
    home_dir: "",
    ...over,
  });
  it.each<[string, string, SystemInfo | null, string]>([
    ["local path", " D:\\datos ", null, "D:\\datos"],
    ["downloads", "olvane://home", info({ quick_access: [{ id: "downloads", name: "Descargas", path: "C:\\dl", icon: "downloads" }], home_dir: "C:\\home" }), "C:\\dl"],
    ["home folder", "gdrive://root", info({ home_dir: "C:\\home" }), "C:\\home"],
    ["first usable drive", "", info({ drives: [drive("X:\\", 0, "ext4"), drive("Y:\\", 9, " "), drive("Z:\\", 9, "ext4")] }), "Z:\\"],
    ["fallback", "", null, "C:\\"],
  ])("%s", (_name, path, system, root) => {
    expect(defaultAnalysisRoot(path, system)).toBe(root);
  });
});

describe("accent folding", () => {
  it("folds case and accents and matches every word in any order", () => {
    expect(foldAccents("Imágenes ÑANDÚ")).toBe("imagenes nandu");
    expect(matchesWords("Informe Año 2024.pdf", "  2024  año ")).toBe(true);
    expect(matchesWords("Informe.pdf", "informe 2023")).toBe(false);
    expect(matchesWords("cualquiera", "   ")).toBe(true);
  });
});
