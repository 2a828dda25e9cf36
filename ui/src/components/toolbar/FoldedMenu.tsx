// A menu of what a narrow row folded away: the action row's actions that did
// not fit as buttons, the address bar's folded folders. Each item shows its
// icon and its title. The menu library gives it keyboard navigation, Escape
// and closing on a click elsewhere.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { Check, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";

export interface FoldableAction {
  title: string;
  label?: string;
  Icon: LucideIcon;
  raised?: boolean;
  disabled?: boolean;
  run: () => void;
}

interface FoldedMenuProps {
  actions: FoldableAction[];
  /** The trigger's title and accessible name. */
  title: string;
  /** What the trigger shows. */
  children: ReactNode;
  className: string;
  align: "start" | "end";
  menuTestId: string;
  triggerTestId?: string;
}

export function FoldedMenu({ actions, title, children, className, align, menuTestId, triggerTestId }: FoldedMenuProps) {
  return (
    <Menu.Root modal={false}>
      <Menu.Trigger asChild>
        <button type="button" title={title} aria-label={title} data-testid={triggerTestId} className={className}>
          {children}
        </button>
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content
          align={align}
          sideOffset={4}
          // A long menu stays inside the window and scrolls; the keys scroll
          // the item they reach into view.
          collisionPadding={8}
          style={{ maxHeight: "var(--radix-dropdown-menu-content-available-height)", overflowY: "auto" }}
          data-testid={menuTestId}
          className="pop-in z-50 max-w-[min(320px,calc(100vw-16px))] min-w-[200px] rounded-[10px] border border-[var(--border-strong)] bg-[var(--surface-card)] p-1 shadow-2xl"
        >
          {actions.map(({ title: itemTitle, Icon, raised, disabled, run }) => (
            <Menu.Item
              key={itemTitle}
              disabled={disabled}
              onSelect={run}
              className="flex h-[28px] cursor-default items-center gap-2 rounded-[6px] px-2 text-[12px] text-[var(--text-secondary)] outline-none data-[disabled]:opacity-35 data-[highlighted]:bg-[var(--surface-hover)] data-[highlighted]:text-[var(--text-primary)]"
            >
              <Icon size={13} className="shrink-0" />
              <span className="min-w-0 flex-1 truncate">{itemTitle}</span>
              {raised && <Check size={12} className="shrink-0 text-[var(--accent)]" aria-label="activado" />}
            </Menu.Item>
          ))}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
