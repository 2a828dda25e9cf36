// The "more" menu at the end of a narrow action row: the actions that did not
// fit as buttons, each with its icon and its title. The menu library gives it
// keyboard navigation, Escape and closing on a click elsewhere.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { Check, Ellipsis, type LucideIcon } from "lucide-react";

export interface FoldableAction {
  title: string;
  label?: string;
  Icon: LucideIcon;
  raised?: boolean;
  run: () => void;
}

export function MoreActions({ actions }: { actions: FoldableAction[] }) {
  return (
    <Menu.Root modal={false}>
      <Menu.Trigger asChild>
        <button
          type="button"
          title="Más acciones"
          aria-label="Más acciones"
          className="flex size-[24.5px] shrink-0 items-center justify-center rounded-md text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] data-[state=open]:bg-[var(--surface-active)]"
        >
          <Ellipsis size={13} />
        </button>
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content
          align="end"
          sideOffset={4}
          data-testid="more-actions"
          className="pop-in z-50 min-w-[200px] rounded-[10px] border border-[var(--border-strong)] bg-[var(--surface-card)] p-1 shadow-2xl"
        >
          {actions.map(({ title, Icon, raised, run }) => (
            <Menu.Item
              key={title}
              onSelect={run}
              className="flex h-[28px] cursor-default items-center gap-2 rounded-[6px] px-2 text-[12px] text-[var(--text-secondary)] outline-none data-[highlighted]:bg-[var(--surface-hover)] data-[highlighted]:text-[var(--text-primary)]"
            >
              <Icon size={13} className="shrink-0" />
              <span className="min-w-0 flex-1 truncate">{title}</span>
              {raised && <Check size={12} className="shrink-0 text-[var(--accent)]" aria-label="activado" />}
            </Menu.Item>
          ))}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
