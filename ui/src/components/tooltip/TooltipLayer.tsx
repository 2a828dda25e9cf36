// The one tip of the window: the title of what lies under the pointer, drawn
// by the page below the pointer and kept inside the window.
import { useEffect, useLayoutEffect, useRef, useState } from "react";

import { trackTooltips, type Tip } from "./tooltipTracker";

const kGap = 18;
const kMargin = 6;

export function TooltipLayer() {
  const [tip, setTip] = useState<Tip | null>(null);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => trackTooltips(window, setTip), []);
  useLayoutEffect(() => {
    const element = box.current;
    if (!tip || !element) return;
    const left = Math.max(kMargin, Math.min(tip.x, innerWidth - element.offsetWidth - kMargin));
    const below = tip.y + kGap;
    const top = below + element.offsetHeight + kMargin <= innerHeight ? below : tip.y - element.offsetHeight - kMargin;
    element.style.left = `${left}px`;
    element.style.top = `${Math.max(kMargin, top)}px`;
  }, [tip]);
  if (!tip) return null;
  return (
    <div
      ref={box}
      role="tooltip"
      data-testid="tooltip"
      className="pointer-events-none fixed z-[1000] max-w-[22rem] rounded-[6px] border border-[var(--border-strong)] bg-[var(--surface-elevated)] px-2 py-1 text-[11.5px] leading-snug break-words whitespace-pre-line text-[var(--text-primary)] shadow-lg"
    >
      {tip.text}
    </div>
  );
}
