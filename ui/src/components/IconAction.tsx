// A small icon button inside a clickable sidebar row or home card: its clicks
// stay its own and never reach the row or card around it.
import type { ReactNode } from "react";

const kSizes = {
  row: "size-[22px] rounded-md",
  card: "size-[26px] rounded-[7px]",
};

export function IconAction(props: { title: string; onClick: () => void; children: ReactNode; size: keyof typeof kSizes }) {
  return (
    <button
      type="button"
      title={props.title}
      aria-label={props.title}
      className={`btn-tactile flex items-center justify-center text-[var(--text-muted)] hover:bg-[var(--surface-active)] hover:text-[var(--text-primary)] ${kSizes[props.size]}`}
      onClick={(event) => {
        event.stopPropagation();
        props.onClick();
      }}
      onDoubleClick={(event) => event.stopPropagation()}
    >
      {props.children}
    </button>
  );
}
