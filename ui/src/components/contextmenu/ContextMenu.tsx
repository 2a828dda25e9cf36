// The right-click menu of a pane, placed at the click and kept inside the
// window, as wide as its longest label. The menu library gives it keyboard navigation, Escape and closing on
// a click elsewhere; every row closes the menu before it acts.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { Check } from "lucide-react";
import { useMemo } from "react";

import { COLOR_TAGS } from "../../lib/tags";
import { useAppStore } from "../../store";
import type { ContextMenuRequest } from "../../store/slices/ui";
import { buildContextMenu, menuPosition, type MenuRow } from "./contextMenuModel";

function close() {
  useAppStore.getState().setContextMenu(null);
}

const kItem =
  "flex h-[26px] cursor-default items-center gap-2 rounded-[6px] px-2 text-[12px] text-[var(--text-secondary)] outline-none data-[highlighted]:bg-[var(--surface-hover)] data-[highlighted]:text-[var(--text-primary)]";

function Row({ row }: { row: MenuRow }) {
  switch (row.kind) {
    case "separator":
      return <Menu.Separator className="my-0.5 h-px bg-[var(--border-subtle)]" />;
    case "note":
      // A note wraps at the width the labels give the menu and never widens it.
      return <p className="w-0 min-w-full px-2 py-1.5 text-[11.5px] leading-snug text-[var(--text-muted)]">{row.text}</p>;
    case "tags":
      return (
        <div className="flex h-[28px] items-center gap-1.5 px-2 text-[12px] text-[var(--text-secondary)]">
          <span className="mr-auto">Etiqueta</span>
          {COLOR_TAGS.map((tag) => (
            <Menu.Item
              key={tag.color}
              title={tag.label}
              aria-label={tag.label}
              onSelect={() => {
                close();
                row.toggle(tag.color);
              }}
              className="flex size-[16px] items-center justify-center rounded-full outline-none data-[highlighted]:ring-2 data-[highlighted]:ring-[var(--text-primary)]"
              style={{ background: tag.hex }}
            >
              {row.checked.includes(tag.color) && <Check size={11} strokeWidth={3} className="text-white" />}
            </Menu.Item>
          ))}
        </div>
      );
    case "item": {
      const Icon = row.icon;
      return (
        <Menu.Item
          className={kItem}
          onSelect={() => {
            close();
            row.run();
          }}
        >
          <Icon size={13} className="shrink-0" />
          <span className="min-w-0 flex-1 truncate" title={row.label}>
            {row.label}
          </span>
          {row.hint && <span className="shrink-0 text-[10px] text-[var(--text-muted)]">{row.hint}</span>}
        </Menu.Item>
      );
    }
  }
}

function ContextMenuView({ request }: { request: ContextMenuRequest }) {
  const rows = useMemo(() => buildContextMenu(useAppStore.getState(), request), [request]);
  const { left, top } = menuPosition(request.x, request.y, window.innerWidth, window.innerHeight);
  return (
    <Menu.Root open onOpenChange={(open) => !open && close()} modal={false}>
      <Menu.Trigger asChild>
        <span aria-hidden="true" className="pointer-events-none fixed size-0" style={{ left, top }} />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content
          side="bottom"
          align="start"
          sideOffset={0}
          collisionPadding={8}
          onCloseAutoFocus={(event) => event.preventDefault()}
          data-testid="context-menu"
          className="pop-in z-50 w-max min-w-[14.5rem] max-w-[calc(100vw-16px)] overflow-y-auto rounded-[10px] border border-[var(--border-strong)] bg-[var(--surface-card)] p-1 shadow-2xl"
          style={{ maxHeight: `calc(100vh - ${top + 8}px)` }}
        >
          {rows.map((row, index) => (
            <Row key={index} row={row} />
          ))}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}

export default function ContextMenu() {
  const request = useAppStore((s) => s.contextMenu);
  // A new right click while open starts a fresh menu at its own place.
  return request ? <ContextMenuView key={`${request.x},${request.y},${request.entry?.path ?? ""}`} request={request} /> : null;
}
