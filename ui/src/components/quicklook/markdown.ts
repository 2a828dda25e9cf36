// Markdown of the quick look: GitHub-flavoured Markdown converted to HTML
// (single line feeds are not breaks), then sanitised. Beside the sanitiser's
// defaults, nothing in a previewed file may make the page fetch from the
// network: remote sources and style rules that load URLs are dropped.
import createDOMPurify from "dompurify";
import { marked } from "marked";

const purify = createDOMPurify(window);

const kSourceAttributes = ["src", "srcset", "poster", "background", "xlink:href"];
const kRemote = /^\s*(?:[a-z][a-z0-9+.-]*:)?\/\//i;
const kLoadsUrl = /url\s*\(|@import/i;

purify.addHook("uponSanitizeElement", (node, data) => {
  if (data.tagName === "style" && kLoadsUrl.test(node.textContent ?? "")) node.textContent = "";
});

purify.addHook("afterSanitizeAttributes", (node) => {
  for (const name of kSourceAttributes) {
    const value = node.getAttribute(name);
    if (value !== null && (kRemote.test(value) || (name === "srcset" && value.includes("//")))) node.removeAttribute(name);
  }
  const style = node.getAttribute("style");
  if (style !== null && kLoadsUrl.test(style)) node.removeAttribute("style");
});

export function renderMarkdown(text: string): string {
  const html = marked.parse(text, { gfm: true, breaks: false, async: false });
  return purify.sanitize(html);
}
