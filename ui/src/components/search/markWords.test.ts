import { describe, expect, it } from "vitest";

import { markWords, queryWords } from "./markWords";

// Marked stretches shown in brackets.
function shown(text: string, query: string): string {
  return markWords(text, queryWords(query))
    .map((part) => (part.marked ? `[${part.text}]` : part.text))
    .join("");
}

describe("marked words", () => {
  const cases: Array<[text: string, query: string, expected: string]> = [
    ["Informe anual 2026.pdf", "informe 2026", "[Informe] anual [2026].pdf"],
    ["Canción única.mp3", "cancion UNICA", "[Canción] [única].mp3"],
    ["Cancio\u0301n.txt", "cancion", "[Cancio\u0301n].txt"],
    ["aaaa", "aa", "[aaaa]"],
    ["informe", "form inf", "[inform]e"],
    ["notas.txt", "", "notas.txt"],
    ["notas.txt", "zz", "notas.txt"],
    ["😀 foto.png", "foto", "😀 [foto].png"],
    ["", "a", ""],
  ];
  for (const [text, query, expected] of cases) {
    it(`${text} / ${query}`, () => expect(shown(text, query)).toBe(expected));
  }
});
