import hljs from "highlight.js/lib/core";
import { describe, expect, test } from "vitest";

import { highlightPieces, kRegisteredLanguages, plainLines, splitHighlightedLines } from "./highlighter";

const highlightAll = (text: string, language: string | null, engine?: typeof hljs) =>
  [...highlightPieces(text, language, engine)].flat().join("\n");

describe("highlighter", () => {
  test("registers the 36 languages", () => {
    expect(kRegisteredLanguages).toHaveLength(36);
    for (const name of kRegisteredLanguages) expect(hljs.getLanguage(name), name).toBeDefined();
  });

  test.each([
    { name: "named language", language: "python", text: "def f():\n  return 1", has: '<span class="hljs-keyword">def</span>' },
    { name: "unknown language is detected", language: "brainfuck", text: "#include <stdio.h>\nint main(void) { return 0; }", has: "hljs-keyword" },
    { name: "no language is detected", language: null, text: '{"a": [1, 2, true]}', has: "hljs-" },
  ])(
    "$name",
    ({ language, text, has }) => {
      expect(highlightAll(text, language)).toContain(has);
    },
    // Detection compiles every language on its first run: slow on a busy machine.
    30_000,
  );

  test("text that breaks the highlighter ends the walk, and its escaped lines stand in", () => {
    const broken = {
      getLanguage: () => ({}),
      highlight: () => {
        throw new Error("boom");
      },
      highlightAuto: () => {
        throw new Error("boom");
      },
    } as unknown as typeof hljs;
    expect(() => highlightAll("a", "js", broken)).toThrow("boom");
    expect(plainLines("a < b && <img onerror=x>\nfin\n")).toEqual(["a &lt; b &amp;&amp; &lt;img onerror=x&gt;", "fin"]);
  });

  test("highlighted text is escaped", () => {
    expect(highlightAll("<script>alert(1)</script>", "plaintext")).toBe("&lt;script&gt;alert(1)&lt;/script&gt;");
  });

  test.each([
    { name: "a comment over the piece boundary", open: "/*", close: "*/" },
    { name: "a template string over the piece boundary", open: "const t = `", close: "`;" },
  ])("pieces read as the whole text highlighted at once: $name", ({ open, close }) => {
    const code = "function f(a) {\n  return a + 1;\n}\n";
    const text = code.repeat(300) + open + "\n" + "dentro de un token\n".repeat(600) + close + "\n" + code.repeat(300);
    const whole = splitHighlightedLines(hljs.highlight(text, { language: "javascript", ignoreIllegals: true }).value);
    whole.pop();
    const pieces = [...highlightPieces(text, "javascript")];
    expect(pieces.length).toBeGreaterThan(1);
    expect(pieces.flat()).toEqual(whole);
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
