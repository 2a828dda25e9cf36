import { describe, expect, test } from "vitest";

import type { Operation } from "../../bridge/types";
import { compactTitle, destinationName, drawerCardHeight, drawerTitle, operationPercent } from "./operationModel";

const op = (fields: Partial<Operation> & Record<string, unknown>): Operation => ({
  id: "op-1",
  kind: "copy",
  status: "running",
  ...fields,
});

describe("operation card figures", () => {
  test.each([
    { name: "bytes", fields: { bytes_done: 1, bytes_total: 3 }, drawer: 33, compact: 33 },
    { name: "bytes over total are capped", fields: { bytes_done: 9, bytes_total: 3 }, drawer: 100, compact: 100 },
    { name: "no bytes: files for the compact card", fields: { files_done: 1, files_total: 4 }, drawer: 0, compact: 25 },
    { name: "nothing known", fields: {}, drawer: 0, compact: 0 },
    { name: "completed without bytes", fields: { status: "completed" as const }, drawer: 100, compact: 0 },
  ])("percent: $name", ({ fields, drawer, compact }) => {
    expect(operationPercent(op(fields), "status")).toBe(drawer);
    expect(operationPercent(op(fields), "files")).toBe(compact);
  });

  test.each([
    ["C:\\fotos\\viaje", "viaje"],
    ["C:\\fotos\\viaje\\\\", "viaje"],
    ["D:\\Fotos\\lote.zip", "lote.zip"],
    ["sin-barras", "sin-barras"],
    ["\\", "\\"],
  ])("destination name of %s is %s", (destination, name) => {
    expect(destinationName(destination)).toBe(name);
  });

  test("titles name the kind, the file counts and the destination", () => {
    const compress = op({ kind: "compress_zip", destination: "D:\\Fotos\\lote.zip", files_done: 2, files_total: 5 });
    expect(drawerTitle(compress)).toBe("Comprimiendo ZIP (2/5)");
    expect(compactTitle(compress)).toBe("Comprimiendo a lote.zip");
    expect(compactTitle(op({ kind: "delete", destination: "" }))).toBe("Eliminando");
  });

  // Only a card whose lines are all known is drawn at a fixed height: the
  // text of an error, or of a finished operation, sets its own height.
  test.each([
    { name: "running", fields: { current_file: "C:\\a.bin" }, fixed: true },
    { name: "queued", fields: { status: "queued" as const }, fixed: true },
    { name: "paused", fields: { status: "paused" as const }, fixed: true },
    { name: "running with an error", fields: { error: "Disco lleno" }, fixed: false },
    { name: "failed", fields: { status: "error" as const, error: "Disco lleno" }, fixed: false },
    { name: "completed", fields: { status: "completed" as const }, fixed: false },
    { name: "cancelled", fields: { status: "cancelled" as const }, fixed: false },
  ])("drawer card height: $name", ({ fields, fixed }) => {
    expect(drawerCardHeight(op(fields)) !== null).toBe(fixed);
  });
});
