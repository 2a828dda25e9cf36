import { describe, expect, it } from "vitest";

import type { DriveInfo, SystemInfo } from "../bridge/types";
import { globalIndexRoots } from "./indexRoots";

const drive = (path: string, drive_type: DriveInfo["drive_type"] = "fixed"): DriveInfo => ({
  path,
  label: "",
  fs_type: "ext4",
  drive_type,
  total_bytes: 1,
  free_bytes: 1,
  used_bytes: 0,
});

const info = (home_dir: string, drives: DriveInfo[]): SystemInfo => ({ home_dir, drives, quick_access: [], is_elevated: false });

describe("whole-machine index roots", () => {
  const cases: Array<[name: string, info: SystemInfo | null, roots: string[]]> = [
    ["only C: indexes the home folder alone", info("C:\\home\\me", [drive("C:\\")]), ["C:\\home\\me"]],
    ["no home and no other drive", info("", [drive("C:\\")]), []],
    ["no system information yet", null, []],
    [
      "fixed drives other than C:, in any case, without repeats",
      info("C:\\home\\me", [drive("c:\\"), drive("D:\\"), drive("E:\\", "removable"), drive("d:\\"), drive("F:\\", "network")]),
      ["C:\\home\\me", "D:\\"],
    ],
    ["a home folder on another drive is kept once", info("D:\\", [drive("D:\\")]), ["D:\\"]],
  ];
  for (const [name, system, roots] of cases) {
    it(name, () => expect(globalIndexRoots(system)).toEqual(roots));
  }
});
