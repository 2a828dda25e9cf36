// How wide a text is drawn in an element's own font, for a field that picks
// the placeholder it has room for.
let context: CanvasRenderingContext2D | null = null;

/** The width in pixels of `text` in the font of `element`; 0 where nothing can measure it. */
export function textWidth(text: string, element: HTMLElement): number {
  context ??= document.createElement("canvas").getContext("2d");
  if (!context) return 0;
  context.font = getComputedStyle(element).font;
  return context.measureText(text).width;
}
