// The palette's field and list. The list library keeps the keys and the
// highlight, which is held here so that a closing can put it back on the
// first item; the filter is ours.
import { Command } from "cmdk";
import { Search } from "lucide-react";
import { memo, type Ref } from "react";

import type { PaletteCommand } from "./paletteCommands";

interface PaletteListProps {
  query: string;
  onQuery: (query: string) => void;
  /** The id of the highlighted item. */
  highlighted: string;
  onHighlight: (id: string) => void;
  shown: PaletteCommand[];
  onRun: (command: PaletteCommand) => void;
  field: Ref<HTMLInputElement>;
  list: Ref<HTMLDivElement>;
}

function PaletteRow({ command, onRun }: { command: PaletteCommand; onRun: (command: PaletteCommand) => void }) {
  const Icon = command.icon;
  return (
    <Command.Item
      value={command.id}
      onSelect={() => onRun(command)}
      data-testid="palette-item"
      data-id={command.id}
      className="flex h-[44px] cursor-default items-center gap-3 rounded-[8px] px-3 data-[selected=true]:bg-[var(--surface-selected)]"
    >
      <Icon size={16} className="shrink-0 text-[var(--text-secondary)]" />
      <div className="min-w-0 flex-1">
        <div className="truncate text-[13px] text-[var(--text-primary)]">{command.label}</div>
        {command.subtitle && <div className="truncate text-[11px] text-[var(--text-muted)]">{command.subtitle}</div>}
      </div>
      <span className="shrink-0 rounded-[5px] bg-[var(--surface-hover)] px-1.5 py-0.5 text-[10.5px] text-[var(--text-muted)]">
        {command.category}
      </span>
      {command.shortcut && (
        <kbd className="shrink-0 rounded-[5px] border border-[var(--border-strong)] px-1.5 py-0.5 font-sans text-[10.5px] text-[var(--text-secondary)]">
          {command.shortcut}
        </kbd>
      )}
    </Command.Item>
  );
}

function PaletteListView({ query, onQuery, highlighted, onHighlight, shown, onRun, field, list }: PaletteListProps) {
  return (
    <Command
      shouldFilter={false}
      vimBindings={false}
      label="Paleta de comandos"
      value={highlighted}
      onValueChange={onHighlight}
    >
      <div className="flex h-[50px] items-center gap-3 border-b border-[var(--border-subtle)] px-4">
        <Search size={17} className="shrink-0 text-[var(--text-muted)]" />
        <Command.Input
          ref={field}
          value={query}
          onValueChange={onQuery}
          placeholder="Escribe un comando, disco o carpeta reciente..."
          className="min-w-0 flex-1 bg-transparent text-[14px] outline-none placeholder:text-[var(--text-muted)]"
        />
        <kbd className="shrink-0 rounded-[5px] border border-[var(--border-strong)] px-1.5 py-0.5 font-sans text-[10.5px] text-[var(--text-muted)]">
          ESC
        </kbd>
      </div>
      <Command.List ref={list} className="max-h-[24rem] overflow-y-auto p-1.5">
        {shown.length === 0 ? (
          <div className="px-3 py-6 text-center text-[13px] text-[var(--text-muted)]">Sin comandos coincidentes</div>
        ) : (
          shown.map((command) => <PaletteRow key={command.id} command={command} onRun={onRun} />)
        )}
      </Command.List>
    </Command>
  );
}

// Showing or hiding the palette leaves the list as it is.
export const PaletteList = memo(PaletteListView);
