import { describe, expect, test } from "vitest";

import type { DiskUsageReport, FilePreview } from "../../bridge/types";
import { fileEntry } from "../../test/fakeApi";
import { extractDestination, folderFigures, headerLine, stepIndex } from "./quickLookRules";

const entry = (name: string, isDir: boolean, size: number) => fileEntry(`C:\\x\\${name}`, isDir, size);

describe("quick look rules", () => {
  test.each([
    [0, 1, 3, 1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [0, 1, 1, 0],
  ])("step from %i by %i among %i lands on %i", (index, step, count, expected) => {
    expect(stepIndex(index, step, count)).toBe(expected);
  });

  test.each([
    ["C:\\a\\fotos.zip", "fotos.zip", "C:\\a\\fotos"],
    ["C:\\fotos.ZIP", "fotos.ZIP", "C:\\fotos"],
    ["D:\\a\\b.zip.zip", "b.zip.zip", "D:\\a\\b.zip"],
    ["lote.zip", "lote.zip", "\\lote"],
  ])("extracting %s goes to %s", (path, name, destination) => {
    expect(extractDestination(path, name)).toBe(destination);
  });

  test("header line of a file names the extension, size, date and picture size", () => {
    const preview = { size: 1536, modified_ms: Date.UTC(2026, 2, 12, 15), image_width: 800, image_height: 600 } as FilePreview;
    const line = headerLine(entry("a.png", false, 10), preview, false);
    expect(line).toMatch(/^Archivo PNG · 1\.5 KB · 12\/03\/2026.* · 800 × 600 px$/);
    expect(headerLine(null, null, false)).toBe("Archivo");
    expect(headerLine(entry("d", true, 0), null, true)).toBe("Carpeta");
  });

  test.each([
    {
      name: "the report first",
      args: [{ total_size: 2048, total_files: 1234, total_dirs: 5 } as DiskUsageReport, { size: 1, files: 1, dirs: 1 }, null, true],
      figures: { size: "2.0 KB", files: "1.234", dirs: "5" },
    },
    { name: "then the pane's scan", args: [null, { size: 1024, files: 3, dirs: 2 }, null, true], figures: { size: "1.0 KB", files: "3", dirs: "2" } },
    {
      name: "then the listed entries",
      args: [null, undefined, [entry("a.txt", false, 1024), entry("b", true, 0), entry("c.txt", false, 1024)], false],
      figures: { size: "2.0 KB", files: "2", dirs: "1" },
    },
    { name: "loading", args: [null, undefined, null, true], figures: { size: "Calculando...", files: "···", dirs: "···" } },
    { name: "nothing", args: [null, undefined, null, false], figures: { size: "—", files: "—", dirs: "—" } },
  ] as const)("folder figures: $name", ({ args, figures }) => {
    expect(folderFigures(...(args as Parameters<typeof folderFigures>))).toEqual(figures);
  });
});
