// The command palette: a field over the filtered list of actions and places.
// The list library keeps the highlight and the keys; the filter is ours.
import { Command } from "cmdk";
import { Search } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { useShallow } from "zustand/react/shallow";

import { useAppStore, type AppState } from "../../store";
import { OverlayCard } from "../panels/OverlayCard";
import { whenIdleAfterFirstPaint } from "../panels/preloadable";
import { buildPaletteCommands, filterPaletteCommands, type PaletteCommand, type PaletteInputs } from "./paletteCommands";

const kFocusDelayMs = 10;
// Rows drawn with the palette's first frame: a screenful. The rest follow once
// the page is idle after that frame, so that Ctrl+K shows the palette at once
// and nothing stands between its paint and the first keys typed into it.
const kFirstRows = 10;

/** False until the page is idle after the first frame since mounting, then true. */
function useIdleAfterFirstFrame(): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => whenIdleAfterFirstPaint(() => setReady(true)), []);
  return ready;
}

function selectInputs(s: AppState): PaletteInputs {
  return {
    systemInfo: s.systemInfo,
    pinnedHomeItems: s.pinnedHomeItems,
    cloudAccounts: s.cloudAccounts,
    mirtalStatus: s.mirtalStatus,
    recentPaths: s.recentPaths,
    workspaces: s.workspaces,
    dark: s.dark,
    activePane: s.activePane,
    panes: s.panes,
  };
}

function close() {
  useAppStore.getState().setCommandPaletteOpen(false);
}

function run(command: PaletteCommand) {
  close();
  command.run();
}

function PaletteRow({ command }: { command: PaletteCommand }) {
  const Icon = command.icon;
  return (
    <Command.Item
      value={command.id}
      onSelect={() => run(command)}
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

export default function CommandPalette() {
  const inputs = useAppStore(useShallow(selectInputs));
  const commands = useMemo(() => buildPaletteCommands(inputs, useAppStore.getState), [inputs]);
  const [query, setQuery] = useState("");
  const shown = useMemo(() => filterPaletteCommands(commands, query), [commands, query]);
  const allRows = useIdleAfterFirstFrame();
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => field.current?.focus(), kFocusDelayMs);
    return () => clearTimeout(timer);
  }, []);

  return (
    <OverlayCard title="Paleta de comandos" testId="command-palette" onClose={close} className="top-[12vh] max-w-[36rem]">
      <Command shouldFilter={false} vimBindings={false} label="Paleta de comandos">
        <div className="flex h-[50px] items-center gap-3 border-b border-[var(--border-subtle)] px-4">
          <Search size={17} className="shrink-0 text-[var(--text-muted)]" />
          <Command.Input
            ref={field}
            value={query}
            onValueChange={setQuery}
            placeholder="Escribe un comando, disco o carpeta reciente..."
            className="min-w-0 flex-1 bg-transparent text-[14px] outline-none placeholder:text-[var(--text-muted)]"
          />
          <kbd className="shrink-0 rounded-[5px] border border-[var(--border-strong)] px-1.5 py-0.5 font-sans text-[10.5px] text-[var(--text-muted)]">
            ESC
          </kbd>
        </div>
        <Command.List className="max-h-[24rem] overflow-y-auto p-1.5">
          {shown.length === 0 ? (
            <div className="px-3 py-6 text-center text-[13px] text-[var(--text-muted)]">Sin comandos coincidentes</div>
          ) : (
            (allRows ? shown : shown.slice(0, kFirstRows)).map((command) => (
              <PaletteRow key={command.id} command={command} />
            ))
          )}
        </Command.List>
      </Command>
    </OverlayCard>
  );
}
