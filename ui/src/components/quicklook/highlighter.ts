// The quick look's syntax highlighter: highlight.js with a fixed set of 36
// languages, registered once when this module (and with it the quick look) is
// first loaded. The result comes as one HTML string per line, so that long
// texts can be drawn a window of lines at a time.
import hljs from "highlight.js/lib/core";
import bash from "highlight.js/lib/languages/bash";
import c from "highlight.js/lib/languages/c";
import cpp from "highlight.js/lib/languages/cpp";
import csharp from "highlight.js/lib/languages/csharp";
import css from "highlight.js/lib/languages/css";
import diff from "highlight.js/lib/languages/diff";
import go from "highlight.js/lib/languages/go";
import graphql from "highlight.js/lib/languages/graphql";
import ini from "highlight.js/lib/languages/ini";
import java from "highlight.js/lib/languages/java";
import javascript from "highlight.js/lib/languages/javascript";
import json from "highlight.js/lib/languages/json";
import kotlin from "highlight.js/lib/languages/kotlin";
import less from "highlight.js/lib/languages/less";
import lua from "highlight.js/lib/languages/lua";
import makefile from "highlight.js/lib/languages/makefile";
import markdown from "highlight.js/lib/languages/markdown";
import objectivec from "highlight.js/lib/languages/objectivec";
import perl from "highlight.js/lib/languages/perl";
import php from "highlight.js/lib/languages/php";
import phpTemplate from "highlight.js/lib/languages/php-template";
import plaintext from "highlight.js/lib/languages/plaintext";
import python from "highlight.js/lib/languages/python";
import pythonRepl from "highlight.js/lib/languages/python-repl";
import r from "highlight.js/lib/languages/r";
import ruby from "highlight.js/lib/languages/ruby";
import rust from "highlight.js/lib/languages/rust";
import scss from "highlight.js/lib/languages/scss";
import shell from "highlight.js/lib/languages/shell";
import sql from "highlight.js/lib/languages/sql";
import swift from "highlight.js/lib/languages/swift";
import typescript from "highlight.js/lib/languages/typescript";
import vbnet from "highlight.js/lib/languages/vbnet";
import wasm from "highlight.js/lib/languages/wasm";
import xml from "highlight.js/lib/languages/xml";
import yaml from "highlight.js/lib/languages/yaml";

type HighlightApi = Pick<typeof hljs, "highlight" | "highlightAuto" | "getLanguage">;

const kLanguages = {
  xml,
  bash,
  c,
  cpp,
  csharp,
  css,
  markdown,
  diff,
  ruby,
  go,
  graphql,
  ini,
  java,
  javascript,
  json,
  kotlin,
  less,
  lua,
  makefile,
  perl,
  objectivec,
  php,
  "php-template": phpTemplate,
  plaintext,
  python,
  "python-repl": pythonRepl,
  r,
  rust,
  scss,
  shell,
  sql,
  swift,
  yaml,
  typescript,
  vbnet,
  wasm,
};

for (const [name, definition] of Object.entries(kLanguages)) hljs.registerLanguage(name, definition);

export const kRegisteredLanguages = Object.keys(kLanguages);

/** "&", "<" and ">" as entities: text that is safe to place as HTML. */
export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// The first piece is about a screen of code, so it is ready before the first
// paint; later pieces are larger.
const kFirstPieceChars = 3 * 1024;
const kPieceChars = 12 * 1024;

/** The index just after the first line feed at or after `from`, or the end. */
function lineEndAfter(text: string, from: number): number {
  const feed = text.indexOf("\n", Math.min(from, text.length));
  return feed < 0 ? text.length : feed + 1;
}

/**
 * Highlights the text a piece at a time and yields each piece's lines. A piece
 * ends at a line feed where no token is left open (a piece that would end
 * inside a comment or string grows until one closes), so the pieces together
 * read as the whole text highlighted at once. The language is the given one
 * when the highlighter knows it, else the one it detects in the first piece.
 * Highlighting that throws ends the walk with an exception.
 */
export function* highlightPieces(text: string, language: string | null, engine: HighlightApi = hljs): Generator<string[]> {
  let name = language && engine.getLanguage(language) ? language : null;
  let from = 0;
  while (from < text.length) {
    const size = from === 0 ? kFirstPieceChars : kPieceChars;
    let to = lineEndAfter(text, from + size);
    let result;
    for (;;) {
      const piece = text.slice(from, to);
      result = name === null ? engine.highlightAuto(piece, kRegisteredLanguages) : engine.highlight(piece, { language: name, ignoreIllegals: true });
      const open = (result as { _top?: unknown })._top !== engine.getLanguage(result.language ?? name ?? "");
      if (to >= text.length || !open) break;
      to = lineEndAfter(text, to + size);
    }
    name ??= result.language ?? "plaintext";
    const lines = splitHighlightedLines(result.value);
    if (to < text.length || text.endsWith("\n")) lines.pop();
    yield lines;
    from = to;
  }
}

/** The text's lines as escaped HTML, for text the highlighter could not take. */
export function plainLines(text: string): string[] {
  const lines = escapeHtml(text).split("\n");
  if (text.endsWith("\n")) lines.pop();
  return lines;
}

const kTag = /<span class="([^"]*)">|<\/span>|\n/g;

/**
 * Splits highlighted HTML at its line feeds. A token that runs over several
 * lines (a block comment, a template string) is closed at the end of each
 * line and opened again at the start of the next, so every line is whole HTML.
 */
export function splitHighlightedLines(html: string): string[] {
  const lines: string[] = [];
  const open: string[] = [];
  let line = "";
  let from = 0;
  for (const match of html.matchAll(kTag)) {
    line += html.slice(from, match.index);
    from = match.index + match[0].length;
    if (match[0] === "\n") {
      lines.push(line + "</span>".repeat(open.length));
      line = open.map((name) => `<span class="${name}">`).join("");
    } else if (match[0] === "</span>") {
      open.pop();
      line += match[0];
    } else {
      open.push(match[1]);
      line += match[0];
    }
  }
  lines.push(line + html.slice(from));
  return lines;
}
