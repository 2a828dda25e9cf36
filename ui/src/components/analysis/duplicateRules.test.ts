import { describe, expect, it } from "vitest";

import type { DriveInfo, DuplicateReport, SystemInfo } from "../../bridge/types";
import { marksKeepingNewest, quickRoots } from "./duplicateRules";

const drive = (path: string, label: string, fs_type: string, total_bytes: number): DriveInfo => ({
  path,
  label,
  fs_type,
  drive_type: "fixed",
  total_bytes,
  free_bytes: 0,
  used_bytes: 0,
});

const info: SystemInfo = {
  drives: [
    drive("C:\\", "Sistema", "ext4", 100),
    drive("D:\\", "", "ext4", 100),
    drive("E:\\", "Vacía", "", 100),
    drive("F:\\", "Cero", "ext4", 0),
  ],
  quick_access: [
    { id: "desktop", name: "Escritorio", path: "C:\\home\\me\\Desktop", icon: "desktop" },
    { id: "pictures", name: "Imágenes", path: "C:\\home\\me\\Pictures", icon: "pictures" },
    { id: "downloads", name: "Descargas", path: "C:\\home\\me\\Downloads", icon: "downloads" },
    { id: "documents", name: "Documentos", path: "d:\\", icon: "documents" },
  ],
  is_elevated: false,
  home_dir: "C:\\home\\me",
};

describe("quickRoots", () => {
  it("offers the three folders in their order, then the usable drives, each path once", () => {
    expect(quickRoots(info).map((root) => [root.label, root.path, root.isDrive])).toEqual([
      ["Escritorio", "C:\\home\\me\\Desktop", false],
      ["Descargas", "C:\\home\\me\\Downloads", false],
      ["Documentos", "d:\\", false],
      ["Sistema (C:)", "C:\\", true],
    ]);
  });

  it("offers nothing before the system information arrives", () => {
    expect(quickRoots(null)).toEqual([]);
  });
});

describe("marksKeepingNewest", () => {
  it("marks all but the first file of each group", () => {
    const group = (prefix: string) => ({
      hash: prefix,
      size: 10,
      wasted_bytes: 20,
      files: ["new", "mid", "old"].map((name) => ({
        name,
        path: `C:\\${prefix}\\${name}`,
        parent: `C:\\${prefix}`,
        size: 10,
        modified_ms: 1,
        extension: "",
        category: "other" as const,
      })),
    });
    const report: DuplicateReport = {
      root: "C:\\",
      scanned_files: 6,
      duplicate_groups: [group("a"), group("b")],
      total_wasted_bytes: 40,
      elapsed_ms: 1,
    };
    expect([...marksKeepingNewest(report)].sort()).toEqual(["C:\\a\\mid", "C:\\a\\old", "C:\\b\\mid", "C:\\b\\old"]);
  });
});
