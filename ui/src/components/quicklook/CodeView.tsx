// Highlighted text in a monospace block, drawn a window of lines at a time so
// that 256 KB of code opens without laying out every line. The highlighting
// runs once per text and language, the first screen of it before the first paint.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef } from "react";

import { formatBytes } from "../../lib/format";
import { useHighlightedLines } from "./useHighlightedLines";

const kLineHeight = 19;

interface CodeViewProps {
  text: string;
  language: string | null;
  truncated: boolean;
  size: number;
}

export function CodeView({ text, language, truncated, size }: CodeViewProps) {
  const lines = useHighlightedLines(text, language);
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: lines.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => kLineHeight,
    overscan: 20,
  });
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      {truncated && (
        <div data-testid="quicklook-truncated" className="shrink-0 border-b border-[var(--border-subtle)] bg-[#ff9f0a1f] px-4 py-1.5 text-[12px] text-[var(--warning)]">
          Archivo grande ({formatBytes(size)}) — Mostrando de forma segura los primeros 256 KB.
        </div>
      )}
      <div ref={scroller} data-testid="quicklook-code" className="code-view min-h-0 flex-1 overflow-auto bg-[#161618] select-text">
        <div className="relative" style={{ height: rows.getTotalSize(), minWidth: "100%" }}>
          {rows.getVirtualItems().map((row) => (
            <div
              key={row.index}
              className="absolute top-0 left-0 px-4 font-[family-name:var(--font-code)] text-[12.5px] whitespace-pre text-[#e5e5ea]"
              style={{ height: kLineHeight, lineHeight: `${kLineHeight}px`, transform: `translateY(${row.start}px)` }}
              dangerouslySetInnerHTML={{ __html: lines[row.index] || " " }}
            />
          ))}
        </div>
      </div>
    </div>
  );
}
