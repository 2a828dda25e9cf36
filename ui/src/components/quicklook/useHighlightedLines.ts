// The lines of a text as highlighted HTML. The first piece is highlighted
// before the first paint, so the view opens highlighted; the rest follows in
// short slices between frames, shown escaped until its turn comes. Text that
// breaks the highlighter is shown escaped throughout.
import { useEffect, useMemo, useState } from "react";

import { highlightPieces, plainLines } from "./highlighter";

const kSliceMs = 12;

interface Start {
  lines: string[];
  highlighted: number;
  pieces: Generator<string[]> | null;
}

function start(text: string, language: string | null): Start {
  const plain = plainLines(text);
  const pieces = highlightPieces(text, language);
  try {
    const first = pieces.next();
    if (first.done) return { lines: plain, highlighted: 0, pieces: null };
    return { lines: [...first.value, ...plain.slice(first.value.length)], highlighted: first.value.length, pieces };
  } catch {
    return { lines: plain, highlighted: 0, pieces: null };
  }
}

export function useHighlightedLines(text: string, language: string | null): string[] {
  const begun = useMemo(() => start(text, language), [text, language]);
  const [state, setState] = useState({ begun, lines: begun.lines });

  useEffect(() => {
    const { pieces } = begun;
    if (pieces === null) return;
    let lines = begun.lines;
    let highlighted = begun.highlighted;
    let timer: ReturnType<typeof setTimeout>;
    const slice = () => {
      const until = performance.now() + kSliceMs;
      const next = [...lines];
      let finished = false;
      try {
        while (performance.now() < until) {
          const step = pieces.next();
          if (step.done) {
            finished = true;
            break;
          }
          next.splice(highlighted, step.value.length, ...step.value);
          highlighted += step.value.length;
        }
      } catch {
        setState({ begun, lines: plainLines(text) });
        return;
      }
      lines = next;
      setState({ begun, lines });
      if (!finished) timer = setTimeout(slice);
    };
    timer = setTimeout(slice);
    return () => clearTimeout(timer);
  }, [begun, text]);

  return state.begun === begun ? state.lines : begun.lines;
}
