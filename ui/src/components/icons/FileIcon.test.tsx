import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";

import { FileIcon } from "./FileIcon";

function gradientIds(markup: string): string[] {
  return [...markup.matchAll(/<linearGradient id="([^"]+)"/g)].map((m) => m[1]);
}

describe("FileIcon", () => {
  it("gives every drawn icon its own gradient ids", () => {
    const markup = renderToStaticMarkup(
      <div>
        <FileIcon category="folder" name="Descargas" />
        <FileIcon category="folder" name="Descargas" />
        <FileIcon category="pdf" extension="pdf" />
      </div>,
    );
    const ids = gradientIds(markup);
    expect(ids).toHaveLength(6);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it.each([
    ["a linked folder", { category: "folder" as const, name: "x" }, true],
    ["a linked document sheet", { category: "document" as const, extension: "txt" }, true],
    ["a linked archive card", { category: "archive" as const, extension: "zip" }, false],
  ])("%s gets a link badge: %s", (_name, props, badge) => {
    const markup = renderToStaticMarkup(<FileIcon {...props} isSymlink size={48} />);
    expect(markup).toContain('width="48"');
    expect(markup.includes('fill="#18181B"')).toBe(badge);
  });

  it("prints the band label and shrinks long labels", () => {
    expect(renderToStaticMarkup(<FileIcon category="code" extension="ipynb" />)).toMatch(/font-size="9"[^>]*>IPYNB</);
    expect(renderToStaticMarkup(<FileIcon category="pdf" extension=".PDF" />)).toMatch(/font-size="10.5"[^>]*>PDF</);
    expect(renderToStaticMarkup(<FileIcon category="other" />)).not.toContain("<text");
  });
});
