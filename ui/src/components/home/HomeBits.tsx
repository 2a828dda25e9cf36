// Small pieces shared by the home page's sections.
import { Pin, PinOff } from "lucide-react";
import { useState, type ReactNode } from "react";

import type { FileEntry } from "../../bridge/types";
import { useAppStore } from "../../store";
import { IconAction } from "../IconAction";

export const kCardGrid = "grid gap-[12.25px] [grid-template-columns:repeat(auto-fill,minmax(262px,1fr))]";

export function SectionHead({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="mb-3 flex items-center gap-2">
      <h2>{title}</h2>
      {children}
    </div>
  );
}

export function Note({ children }: { children: ReactNode }) {
  return <p className="text-[12.5px] text-[var(--text-muted)]">{children}</p>;
}

/** A hover action of a card or row; its click does not reach the card. */
export function CardAction(props: { title: string; onClick: () => void; children: ReactNode }) {
  return <IconAction size="card" {...props} />;
}

/**
 * A card the filter words may leave out: hidden then, not removed, and not
 * drawn again when the words change (only this wrapper's attribute does).
 */
export function KeptCard({ shown, children }: { shown: boolean; children: ReactNode }) {
  return (
    <div className="contents" hidden={!shown}>
      {children}
    </div>
  );
}

/** Whether the pointer is over a card, and the handlers that follow it. */
export function useHovered() {
  const [hovered, setHovered] = useState(false);
  return { hovered, hoverHandlers: { onMouseEnter: () => setHovered(true), onMouseLeave: () => setHovered(false) } };
}

const kActionPx = 26;
const kActionGapPx = 2;

/**
 * A card's hover actions, drawn only while the pointer is over the card: a
 * filter that brings many cards back then builds none of their buttons. An
 * inline slot keeps the width of its `count` buttons, so the row does not move.
 */
export function HoverActions(props: { shown: boolean; count?: number; className?: string; children: ReactNode }) {
  const width = props.count === undefined ? undefined : props.count * kActionPx + (props.count - 1) * kActionGapPx;
  return (
    <div className={`flex shrink-0 items-center gap-0.5 ${props.className ?? ""}`} style={{ width }}>
      {props.shown && props.children}
    </div>
  );
}

export function PinToggle({ entry, pinned }: { entry: FileEntry; pinned: boolean }) {
  return (
    <CardAction
      title={pinned ? "Quitar de Anclados" : "Anclar en Inicio"}
      onClick={() => {
        const { path, name, is_dir, extension, category } = entry;
        useAppStore.getState().togglePinOnHomePage({ path, name, is_dir, extension, category });
      }}
    >
      {pinned ? <PinOff size={14} /> : <Pin size={14} />}
    </CardAction>
  );
}
