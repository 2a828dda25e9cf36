// The hits of one answer, drawn only where the list is scrolled to: up to 150
// rows, of which a screenful is in the page at a time.
import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useEffect, useRef } from "react";

import type { SearchHit } from "../../bridge/types";
import { SearchHitRow } from "./SearchHitRow";

const kRowHeight = 44;

interface SearchHitListProps {
  hits: SearchHit[];
  words: string[];
  highlight: number;
  onHover: (index: number) => void;
}

function SearchHitListView({ hits, words, highlight, onHover }: SearchHitListProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: hits.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => kRowHeight,
    // Past the visible rows, two more each way: an answer draws little that is not seen.
    overscan: 2,
    // Rows are drawn with the answer's first paint, before the list is measured.
    initialRect: { width: 760, height: 520 },
  });

  // Both moves touch the scroll position only when it has to change: reading
  // or writing it forces a layout in the middle of the answer's render.
  const scrolled = useRef(false);
  useEffect(() => {
    if (scroller.current && scrolled.current) scroller.current.scrollTop = 0;
    scrolled.current = false;
  }, [hits]);
  const shownHighlight = useRef(highlight);
  useEffect(() => {
    if (highlight === shownHighlight.current) return;
    shownHighlight.current = highlight;
    if (highlight < hits.length) virtualizer.scrollToIndex(highlight);
  }, [virtualizer, highlight, hits.length]);

  return (
    <div
      ref={scroller}
      role="listbox"
      aria-label="Resultados"
      className="min-h-0 flex-1 overflow-y-auto px-2 [contain:strict]"
      onScroll={() => {
        scrolled.current = true;
      }}
    >
      <div className="relative my-2" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((row) => (
          // Keyed by place: a new answer fills the rows already drawn
          // instead of building new ones.
          <div
            key={row.index}
            className="absolute inset-x-0 top-0"
            style={{ transform: `translateY(${row.start}px)` }}
          >
            <SearchHitRow
              hit={hits[row.index]}
              index={row.index}
              words={words}
              highlighted={row.index === highlight}
              onHover={onHover}
            />
          </div>
        ))}
      </div>
    </div>
  );
}

// The list repaints only for a new answer or highlight, not while a query waits.
export const SearchHitList = memo(SearchHitListView);
