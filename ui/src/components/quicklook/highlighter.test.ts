import hljs from "highlight.js/lib/core";
import { describe, expect, test } from "vitest";

import { escapeHtml, highlightCode, kRegisteredLanguages, splitHighlightedLines } from "./highlighter";

describe("highlighter", () => {
  test("registers the 36 languages", () => {
    expect(kRegisteredLanguages).toHaveLength(36);
    for (const name of kRegisteredLanguages) expect(hljs.getLanguage(name), name).toBeDefined();
  });

  test.each([
    { name: "named language", language: "python", text: "def f():\n  return 1", has: '<span class="hljs-keyword">def</span>' },
    { name: "unknown language is detected", language: "brainfuck", text: "#include <stdio.h>\nint main(void) { return 0; }", has: "hljs-keyword" },
    { name: "no language is detected", language: null, text: '{"a": [1, 2, true]}', has: "hljs-" },
  ])("$name", ({ language, text, has }) => {
    expect(highlightCode(text, language)).toContain(has);
  });

  test("text that breaks the highlighter shows escaped and plain", () => {
    const broken = {
      getLanguage: () => ({}),
      highlight: () => {
        throw new Error("boom");
      },
      highlightAuto: () => {
        throw new Error("boom");
      },
    } as unknown as typeof hljs;
    expect(highlightCode("a < b && <img onerror=x>", "js", broken)).toBe("a &lt; b &amp;&amp; &lt;img onerror=x&gt;");
    expect(highlightCode("<b>", null, broken)).toBe(escapeHtml("<b>"));
  });

  test("highlighted text is escaped", () => {
    expect(highlightCode("<script>alert(1)</script>", "plaintext")).toBe("&lt;script&gt;alert(1)&lt;/script&gt;");
  });

  test.each([
    { name: "plain lines", html: "a\nb\n", lines: ["a", "b", ""] },
    {
      name: "a token over two lines is closed and reopened",
      html: 'x <span class="hljs-comment">/* a\nb */</span> y',
      lines: ['x <span class="hljs-comment">/* a</span>', '<span class="hljs-comment">b */</span> y'],
    },
    {
      name: "nested tokens",
      html: '<span class="hljs-string">`a<span class="hljs-subst">${\nb}</span>\n`</span>',
      lines: [
        '<span class="hljs-string">`a<span class="hljs-subst">${</span></span>',
        '<span class="hljs-string"><span class="hljs-subst">b}</span></span>',
        '<span class="hljs-string">`</span>',
      ],
    },
  ])("split: $name", ({ html, lines }) => {
    expect(splitHighlightedLines(html)).toEqual(lines);
  });
});
