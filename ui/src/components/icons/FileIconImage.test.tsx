import { describe, expect, it } from "vitest";

import { fileIconSource } from "./FileIconImage";

const drawing = (source: string) => decodeURIComponent(source.replace("data:image/svg+xml,", ""));

describe("fileIconSource", () => {
  it("draws a standalone SVG of the icon's look", () => {
    const svg = drawing(fileIconSource("pdf", "pdf"));
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg" /);
    expect(svg).toMatch(/>PDF</);
  });

  it.each([
    ["two plain folders", ["folder", "", "Proyecto"], ["folder", "", "Facturas"], true],
    ["a plain folder and the downloads folder", ["folder", "", "Proyecto"], ["folder", "", "Descargas"], false],
    ["two text files", ["document", "txt", "a.txt"], ["document", "txt", "b.txt"], true],
    ["a text file and a PDF", ["document", "txt", "a.txt"], ["pdf", "pdf", "a.pdf"], false],
    ["a folder and a file without extension", ["folder", "", "x"], ["other", "", "x"], false],
  ] as const)("%s share a drawing: %s", (_what, [c1, e1, n1], [c2, e2, n2], same) => {
    expect(fileIconSource(c1, e1, n1) === fileIconSource(c2, e2, n2)).toBe(same);
  });

  it("keeps the link badge apart", () => {
    expect(fileIconSource("folder", "", "x", true)).not.toBe(fileIconSource("folder", "", "x", false));
  });
});
