// Marks the words of a query inside a shown text, compared as the word filter
// compares them: lower-cased and without accents, so "cancion" marks "Canción".
import { foldAccents } from "../../lib/paths";

export interface MarkedPart {
  text: string;
  marked: boolean;
}

export function queryWords(query: string): string[] {
  return foldAccents(query.trim())
    .split(/\s+/)
    .filter((word) => word !== "");
}

export function markWords(text: string, words: string[]): MarkedPart[] {
  if (words.length === 0 || text === "") return [{ text, marked: false }];
  // The folded text, and for each of its code units the original range it came from.
  let folded = "";
  const from: number[] = [];
  const to: number[] = [];
  for (let index = 0; index < text.length; ) {
    const char = String.fromCodePoint(text.codePointAt(index)!);
    // Plain ASCII only changes case; the full folding is kept for the rest.
    const piece = char.charCodeAt(0) < 0x80 ? char.toLowerCase() : foldAccents(char);
    for (let k = 0; k < piece.length; k += 1) {
      from.push(index);
      to.push(index + char.length);
    }
    folded += piece;
    index += char.length;
  }
  const marked = new Array<boolean>(text.length).fill(false);
  for (const word of words) {
    for (let at = folded.indexOf(word); at >= 0; at = folded.indexOf(word, at + 1)) {
      for (let i = from[at]; i < to[at + word.length - 1]; i += 1) marked[i] = true;
    }
  }
  const parts: MarkedPart[] = [];
  for (let index = 0; index < text.length; index += 1) {
    const last = parts[parts.length - 1];
    if (last && last.marked === marked[index]) last.text += text[index];
    else parts.push({ text: text[index], marked: marked[index] });
  }
  return parts;
}
