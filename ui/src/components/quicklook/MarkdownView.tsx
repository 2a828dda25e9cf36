// A Markdown file rendered as a centred article. Links stay in the article:
// following one would take the whole window away from the explorer.
import { useMemo } from "react";

import { renderMarkdown } from "./markdown";

export function MarkdownView({ text }: { text: string }) {
  const html = useMemo(() => renderMarkdown(text), [text]);
  return (
    <div className="min-h-0 flex-1 overflow-auto select-text">
      <article
        data-testid="quicklook-markdown"
        className="markdown-article mx-auto max-w-[48rem] px-6 py-5 text-[14px] leading-relaxed"
        onClick={(event) => {
          if ((event.target as Element).closest("a")) event.preventDefault();
        }}
        dangerouslySetInnerHTML={{ __html: html }}
      />
    </div>
  );
}
