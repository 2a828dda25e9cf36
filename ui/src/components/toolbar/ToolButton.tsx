// A small toolbar button: an icon, an optional label, raised while on.
import type { ReactNode } from "react";

interface ToolButtonProps {
  title: string;
  onClick: () => void;
  children: ReactNode;
  label?: string;
  raised?: boolean;
  disabled?: boolean;
  size?: number;
}

export function ToolButton({ title, onClick, children, label, raised = false, disabled = false, size = 24.5 }: ToolButtonProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={raised}
      disabled={disabled}
      onClick={onClick}
      className={`flex shrink-0 items-center justify-center gap-1 rounded-md px-1.5 text-[11.5px] disabled:opacity-35 ${
        raised ? "bg-[var(--surface-active)] text-[var(--text-primary)]" : "text-[var(--text-secondary)] hover:bg-[var(--surface-hover)]"
      }`}
      style={{ height: size, minWidth: size }}
    >
      {children}
      {label && <span className="whitespace-nowrap">{label}</span>}
    </button>
  );
}
