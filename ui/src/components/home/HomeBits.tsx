// Small pieces shared by the home page's sections.
import { Pin, PinOff } from "lucide-react";
import type { ReactNode } from "react";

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

export function HoverActions({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={`invisible flex items-center gap-0.5 group-hover:visible ${className ?? ""}`}>{children}</div>;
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
