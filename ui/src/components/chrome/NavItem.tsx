// One sidebar row: icon, label, right-hand text, hover actions, and an
// optional drop target for internal drags.
import { useState, type DragEvent, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";

import { useAppStore } from "../../store";
import { IconAction } from "../IconAction";
import { dropOnSidebar, type SidebarDropTarget } from "./sidebarDrop";

interface NavItemProps {
  icon: ReactNode;
  label: ReactNode;
  title?: string;
  active?: boolean;
  right?: ReactNode;
  actions?: ReactNode;
  below?: ReactNode;
  className?: string;
  drop?: SidebarDropTarget;
  expanded?: boolean;
  testId?: string;
  onClick: () => void;
  onMiddleClick?: () => void;
}

export function NavItem(props: NavItemProps) {
  const { icon, label, title, active, right, actions, below, className, drop, expanded, testId } = props;
  const [dropping, setDropping] = useState(false);

  const dropHandlers = drop
    ? {
        onDragOver: (event: DragEvent) => {
          if (!useAppStore.getState().internalDragPaths) return;
          event.preventDefault();
          setDropping(true);
        },
        onDragLeave: () => setDropping(false),
        onDrop: (event: DragEvent) => {
          event.preventDefault();
          setDropping(false);
          dropOnSidebar(drop, event.ctrlKey || event.metaKey);
        },
      }
    : {};

  return (
    <div className="group/nav" data-testid={testId}>
      <div
        role="button"
        tabIndex={0}
        title={title}
        aria-expanded={expanded}
        className={`nav-item text-[13px] ${active ? "is-active" : ""} ${dropping ? "is-drop" : ""} ${className ?? ""}`}
        onClick={props.onClick}
        onAuxClick={(event: MouseEvent) => {
          if (event.button === 1 && props.onMiddleClick) {
            event.preventDefault();
            props.onMiddleClick();
          }
        }}
        onKeyDown={(event: KeyboardEvent) => {
          if (event.key === "Enter" && event.target === event.currentTarget) props.onClick();
        }}
        {...dropHandlers}
      >
        <span className="flex w-[16px] shrink-0 justify-center">{icon}</span>
        <span className="min-w-0 flex-1 truncate">{label}</span>
        {actions && <span className="hidden shrink-0 items-center group-hover/nav:flex group-focus-within/nav:flex">{actions}</span>}
        {right !== undefined && right !== "" && <span className="shrink-0 text-[11.5px] text-[var(--text-muted)]">{right}</span>}
      </div>
      {below}
    </div>
  );
}

export function UsageBar({ percent }: { percent: number }) {
  return (
    <div className={`usage ${percent >= 95 ? "is-full" : ""}`} data-percent={percent}>
      <span style={{ width: `${percent}%` }} />
    </div>
  );
}

export function HoverAction(props: { title: string; children: ReactNode; onClick: () => void }) {
  return <IconAction size="row" {...props} />;
}
