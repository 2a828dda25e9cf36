// A card floating over a dimmed window, for the search and the palette: it
// closes on Escape and on a press outside it (unless a panel shown over it
// takes them), leaves the focus to its field and gives it back on closing.
// Drawn by hand rather than by the dialog primitive: the primitive's scroll
// lock, focus scope and exit-animation probe restyle and lay out the whole
// window on each open, which costs the palette its first frame. A card can
// also stay drawn while closed (`shown` false): out of sight and of the
// pointer's reach, hidden from assistive technology, without its test id and
// without listening to the keys. Its dimmer, a single box, is left out of the
// page instead of kept as a window-sized layer that every frame composites.
import { useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";

interface OverlayCardProps {
  title: string;
  testId: string;
  /** Position and size of the card. */
  className: string;
  onClose: () => void;
  /** True while a press outside the card must leave it open (a panel shown over it). */
  keepOpen?: () => boolean;
  /** Given for a card kept drawn while closed: whether it shows now. */
  shown?: boolean;
  children: ReactNode;
}

// The cards are drawn into one layer kept in the page, fixed over the window
// and contained: a card that opens or closes lays out that layer alone, not
// the whole window under it.
let layer: HTMLDivElement | null = null;

function overlayLayer(): HTMLDivElement {
  if (layer === null || !layer.isConnected) {
    layer = document.createElement("div");
    layer.dataset.overlayLayer = "";
    layer.style.cssText = "position:fixed;inset:0;z-index:50;pointer-events:none;contain:strict";
    document.body.appendChild(layer);
  }
  return layer;
}

export function OverlayCard({ title, testId, className, onClose, keepOpen, shown, children }: OverlayCardProps) {
  const kept = shown === undefined ? "" : shown ? "kept-drawn" : "kept-drawn kept-hidden";
  const card = useRef<HTMLDivElement>(null);
  const latest = useRef({ onClose, keepOpen });
  latest.current = { onClose, keepOpen };

  useEffect(() => {
    if (shown === false) return;
    const focusedBefore = document.activeElement;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || latest.current.keepOpen?.()) return;
      event.preventDefault();
      latest.current.onClose();
    };
    const onPointerDown = (event: PointerEvent) => {
      if (card.current?.contains(event.target as Node) || latest.current.keepOpen?.()) return;
      latest.current.onClose();
    };
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("pointerdown", onPointerDown, true);
      if (focusedBefore instanceof HTMLElement && focusedBefore.isConnected) focusedBefore.focus();
    };
  }, [shown]);

  return createPortal(
    <>
      <div className={`pointer-events-auto fixed inset-0 z-50 bg-black/50 ${shown === false ? "hidden" : ""}`} aria-hidden />
      <div
        ref={card}
        role="dialog"
        aria-modal
        aria-label={title}
        aria-hidden={shown === false || undefined}
        data-testid={shown === false ? undefined : testId}
        className={`${shown === false ? "" : "pop-in"} ${kept} pointer-events-auto fixed left-1/2 z-50 w-[calc(100%-2rem)] -translate-x-1/2 overflow-hidden rounded-[14px] border border-[var(--border-strong)] bg-[var(--surface-elevated)] text-[var(--text-primary)] shadow-2xl outline-none ${className}`}
      >
        {children}
      </div>
    </>,
    overlayLayer(),
  );
}
