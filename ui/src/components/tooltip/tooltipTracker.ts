// Follows the pointer over elements that carry a `title` and says which tip
// to draw. The engines draw a `title` on their own from what they read when
// the pointer last moved, and keep showing it while the page is busy: a tip
// then showed over a menu or dialog opened under the pointer, or over the list
// after its menu item was gone. Here the engine reads an empty title at each
// move (the title is back in the next task, for everything else that reads
// it), and the page draws the tip itself, only while its element is still
// what lies under the pointer.

export interface Tip {
  text: string;
  x: number;
  y: number;
}

export const kTipDelayMs = 600;

/**
 * Starts following the pointer in `view`; `show` gets the tip to draw, or
 * null for none. Returns the function that stops it.
 */
export function trackTooltips(view: Window, show: (tip: Tip | null) => void): () => void {
  const doc = view.document;
  // Titles emptied for the engine, until the next task gives them back.
  const muffled = new Map<Element, string>();
  let anchor: Element | null = null;
  let text = "";
  // The element pressed or typed on: no tip until the pointer has left it.
  let dismissed: Element | null = null;
  let x = 0;
  let y = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let shown = false;

  const giveBack = (element: Element) => {
    const title = muffled.get(element);
    muffled.delete(element);
    if (title !== undefined && element.getAttribute("title") === "") element.setAttribute("title", title);
  };
  /** Empties the element's title until the next task; the title it holds, if any. */
  const muffle = (element: Element): string | null => {
    const title = element.getAttribute("title");
    if (!title) return muffled.get(element) ?? null;
    muffled.set(element, title);
    element.setAttribute("title", "");
    setTimeout(() => giveBack(element));
    return title;
  };
  /** The nearest element at or above `target` that is the anchor or has a title. */
  const titledElement = (target: EventTarget | null): Element | null => {
    for (let node = target instanceof Element ? target : null; node; node = node.parentElement) {
      if (node === anchor || muffled.has(node) || node.getAttribute("title")) return node;
    }
    return null;
  };
  const underPointer = (element: Element) => {
    const top = doc.elementFromPoint(x, y);
    return element.isConnected && top !== null && element.contains(top);
  };
  const hide = () => {
    clearTimeout(timer);
    observer.disconnect();
    if (shown) show(null);
    shown = false;
  };
  // A menu or dialog that opens over the anchor, or the anchor taken away,
  // ends its tip.
  const observer = new MutationObserver(() => {
    if (anchor && !underPointer(anchor)) hide();
  });
  const reveal = () => {
    if (!anchor || !underPointer(anchor)) return;
    shown = true;
    show({ text, x, y });
    observer.observe(doc.body, { childList: true, subtree: true });
  };
  const leave = () => {
    hide();
    anchor = null;
  };

  const onMove = (event: MouseEvent) => {
    x = event.clientX;
    y = event.clientY;
    const found = titledElement(event.target);
    const title = found && muffle(found);
    if (found && found === anchor) {
      // A title changed while hovered shows at once.
      if (title && title !== text) {
        text = title;
        if (shown) show({ text, x, y });
      }
      return;
    }
    leave();
    if (found !== dismissed) dismissed = null;
    if (!found || !title) return;
    anchor = found;
    text = title;
    if (found !== dismissed) timer = setTimeout(reveal, kTipDelayMs);
  };
  const onLeaveWindow = (event: MouseEvent) => {
    if (event.relatedTarget === null) leave();
  };
  const onDismiss = () => {
    dismissed = anchor;
    leave();
  };

  const moves = ["mouseover", "mousemove"] as const;
  const dismissals = ["pointerdown", "keydown", "wheel", "scroll"] as const;
  for (const name of moves) view.addEventListener(name, onMove, true);
  for (const name of dismissals) view.addEventListener(name, onDismiss, true);
  view.addEventListener("blur", onDismiss);
  doc.addEventListener("mouseout", onLeaveWindow, true);
  return () => {
    leave();
    for (const element of [...muffled.keys()]) giveBack(element);
    for (const name of moves) view.removeEventListener(name, onMove, true);
    for (const name of dismissals) view.removeEventListener(name, onDismiss, true);
    view.removeEventListener("blur", onDismiss);
    doc.removeEventListener("mouseout", onLeaveWindow, true);
  };
}
