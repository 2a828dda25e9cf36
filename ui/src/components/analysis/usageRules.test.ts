import { describe, expect, it } from "vitest";

import type { DiskUsageNode } from "../../bridge/types";
import { usageBarTone, usageBarWidth, visibleUsageRows } from "./usageRules";

const node = (path: string, children: DiskUsageNode[] = [], isDir = children.length > 0): DiskUsageNode => ({
  name: path.slice(path.lastIndexOf("\\") + 1),
  path,
  size: 1,
  file_count: 1,
  dir_count: 0,
  is_dir: isDir,
  percent: 10,
  children,
});

describe("visibleUsageRows", () => {
  const tree = [
    node("C:\\a", [node("C:\\a\\x", [node("C:\\a\\x\\deep")]), node("C:\\a\\y.txt")]),
    node("C:\\b", [node("C:\\b\\z")]),
    node("C:\\c.txt"),
  ];
  const cases: Array<[string, string[], Array<[string, number]>]> = [
    ["all collapsed", [], [["C:\\a", 0], ["C:\\b", 0], ["C:\\c.txt", 0]]],
    ["one expanded", ["C:\\a"], [["C:\\a", 0], ["C:\\a\\x", 1], ["C:\\a\\y.txt", 1], ["C:\\b", 0], ["C:\\c.txt", 0]]],
    ["a child expanded under a collapsed parent stays hidden", ["C:\\a\\x"], [["C:\\a", 0], ["C:\\b", 0], ["C:\\c.txt", 0]]],
    [
      "nested expansion",
      ["C:\\a", "C:\\a\\x"],
      [["C:\\a", 0], ["C:\\a\\x", 1], ["C:\\a\\x\\deep", 2], ["C:\\a\\y.txt", 1], ["C:\\b", 0], ["C:\\c.txt", 0]],
    ],
  ];
  for (const [name, expanded, rows] of cases) {
    it(name, () => {
      expect(visibleUsageRows(tree, new Set(expanded)).map((row) => [row.node.path, row.depth])).toEqual(rows);
    });
  }
});

describe("bars", () => {
  it.each([
    [0.3, "accent", 1],
    [19.9, "accent", 19.9],
    [20, "amber", 20],
    [39.9, "amber", 39.9],
    [40, "rose", 40],
    [100, "rose", 100],
  ])("%s %% is a %s bar %s %% wide", (percent, tone, width) => {
    expect(usageBarTone(percent)).toBe(tone);
    expect(usageBarWidth(percent)).toBe(width);
  });
});
