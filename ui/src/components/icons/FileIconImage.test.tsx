import type { ComponentProps } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";

import { FileIconDrawing } from "./FileIcon";
import { fileIconSource, svgText } from "./FileIconImage";

const drawing = (source: string) => decodeURIComponent(source.replace("data:image/svg+xml,", ""));

type Look = Omit<ComponentProps<typeof FileIconDrawing>, "uid">;

describe("fileIconSource", () => {
  it.each<[string, Look]>([
    ["a folder with an emblem", { category: "folder", name: "Descargas" }],
    ["a linked folder", { category: "folder", name: "x", isSymlink: true }],
    ["a sheet with a long label", { category: "code", extension: "ipynb" }],
    ["a font sheet with its glyph text", { category: "other", extension: "ttf" }],
    ["an archive card", { category: "archive", extension: "zip" }],
    ["a name that needs escaping", { category: "other", extension: 'a"<&' }],
  ])("%s is written as the page draws it", (_what, look) => {
    const drawn = <FileIconDrawing {...look} size={64} uid="i" />;
    expect(svgText(drawn)).toBe(renderToStaticMarkup(drawn));
  });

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
