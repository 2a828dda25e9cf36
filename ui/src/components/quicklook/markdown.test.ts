import { describe, expect, test } from "vitest";

import { renderMarkdown } from "./markdown";

describe("renderMarkdown", () => {
  test("renders GitHub-flavoured Markdown without turning single line feeds into breaks", () => {
    const html = renderMarkdown("# Título\n\nuna\nlínea\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] hecho\n\n~~no~~");
    expect(html).toContain("<h1>Título</h1>");
    expect(html).toContain("<p>una\nlínea</p>");
    expect(html).toContain("<table>");
    expect(html).toContain('type="checkbox"');
    expect(html).toContain("<del>no</del>");
  });

  test.each([
    { name: "script element", md: "hola <script>window.hacked = 1</script>", gone: ["<script", "hacked"] },
    { name: "onerror image", md: '<img src="x.png" onerror="window.hacked=1">', gone: ["onerror", "hacked"] },
    { name: "javascript link", md: "[clic](javascript:alert(1))", gone: ["javascript:"] },
    { name: "remote image", md: "![pixel](https://example.com/p.png)", gone: ["example.com"] },
    { name: "protocol-relative image", md: '<img src="//example.com/p.png">', gone: ["example.com"] },
    { name: "remote srcset", md: '<img srcset="https://example.com/a.png 2x">', gone: ["example.com"] },
    { name: "style that loads a URL", md: '<p style="background:url(https://example.com/a)">x</p>', gone: ["example.com"] },
    { name: "style sheet import", md: '<style>@import "https://example.com/a.css";</style>', gone: ["example.com"] },
    { name: "iframe", md: '<iframe src="https://example.com"></iframe>', gone: ["iframe", "example.com"] },
  ])("drops $name", ({ md, gone }) => {
    const html = renderMarkdown(md);
    for (const text of gone) expect(html).not.toContain(text);
  });

  test("keeps local images and links", () => {
    const html = renderMarkdown("![a](img/a.png) [web](https://example.com)");
    expect(html).toContain('src="img/a.png"');
    expect(html).toContain('href="https://example.com"');
  });
});
