import { describe, expect, test } from "vitest";

import type { Operation, OperationStatus } from "../../bridge/types";
import { fileEntry } from "../../test/fakeApi";
import { attributesText, batchZipPath, operationsStrip, selectedEntries, selectionTotal } from "./detailsRules";

const op = (id: string, status: OperationStatus): Operation => ({ id, kind: "copy", status });

describe("inspector rules", () => {
  test("the selection keeps the listing order and the total counts scanned folders", () => {
    const entries = [fileEntry("C:\\a\\Fotos", true), fileEntry("C:\\a\\b.txt", false, 100), fileEntry("C:\\a\\c.txt", false, 50), fileEntry("C:\\a\\Otra", true)];
    const selection = selectedEntries(entries, ["C:\\a\\c.txt", "C:\\a\\Otra", "C:\\a\\Fotos"]);
    expect(selection.map((e) => e.name)).toEqual(["Fotos", "c.txt", "Otra"]);
    expect(selectionTotal(selection, { "c:\\a\\fotos": { size: 1000, files: 3, dirs: 0 } })).toBe(1050);
  });

  test.each([
    [{}, "Normal"],
    [{ is_readonly: true, is_symlink: true }, "Solo lectura · Enlace"],
    [{ is_hidden: true, is_readonly: true, is_symlink: true }, "Solo lectura · Oculto · Enlace"],
  ])("attributes %o read %s", (flags, text) => {
    expect(attributesText({ ...fileEntry("C:\\a"), ...flags })).toBe(text);
  });

  test("the strip shows two unfinished operations and counts the rest", () => {
    const strip = operationsStrip([op("1", "completed"), op("2", "running"), op("3", "queued"), op("4", "error"), op("5", "paused")]);
    expect(strip.shown.map((o) => o.id)).toEqual(["2", "3"]);
    expect(strip.more).toBe(1);
    expect(operationsStrip([op("1", "completed")])).toEqual({ shown: [], more: 0 });
  });

  test.each([
    ["D:\\Fotos\\", "D:\\Fotos\\lote.zip"],
    ["D:\\Fotos", "D:\\Fotos\\lote.zip"],
    ["C:\\", "C:\\lote.zip"],
  ])("a batch ZIP in %s is %s", (folder, path) => {
    expect(batchZipPath(folder)).toBe(path);
  });
});
