// The command palette: a field over the filtered list of actions and places.
// The list is drawn by hand, as the search's is: the list library registered
// every row in its own store and drew the rows twice on opening (once more to
// mark the first one), and scrolled to it, which cost the palette its first
// frame. The arrows move the highlight, Enter runs it, the pointer moves it.
import { Search } from "lucide-react";
import { memo, useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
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

interface PaletteRowProps {
  command: PaletteCommand;
  index: number;
  rowId: string;
  highlighted: boolean;
  onHover: (index: number) => void;
}

const PaletteRow = memo(function PaletteRow({ command, index, rowId, highlighted, onHover }: PaletteRowProps) {
  const Icon = command.icon;
  return (
    <div
      id={rowId}
      role="option"
      aria-selected={highlighted}
      data-selected={highlighted}
      data-testid="palette-item"
      data-id={command.id}
      className={`flex h-[44px] cursor-default items-center gap-3 rounded-[8px] px-3 ${
        highlighted ? "bg-[var(--surface-selected)]" : ""
      }`}
      onPointerMove={() => !highlighted && onHover(index)}
      onClick={() => run(command)}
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
    </div>
  );
});

export default function CommandPalette() {
  const inputs = useAppStore(useShallow(selectInputs));
  const commands = useMemo(() => buildPaletteCommands(inputs, useAppStore.getState), [inputs]);
  const [query, setQuery] = useState("");
  const shown = useMemo(() => filterPaletteCommands(commands, query), [commands, query]);
  const [highlight, setHighlight] = useState(0);
  const allRows = useIdleAfterFirstFrame();
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const ids = useId();
  const rowId = (index: number) => `${ids}-${index}`;
  // Only a move by the keys scrolls the list to the highlight: opening and
  // typing start at the top, and the pointer moves over what is already seen.
  const keyMoved = useRef(false);

  useEffect(() => {
    const timer = setTimeout(() => field.current?.focus(), kFocusDelayMs);
    return () => clearTimeout(timer);
  }, []);

  useEffect(() => {
    if (!keyMoved.current) return;
    keyMoved.current = false;
    document.getElementById(rowId(highlight))?.scrollIntoView({ block: "nearest" });
  });

  const current = Math.min(highlight, Math.max(shown.length - 1, 0));
  const moveTo = (index: number) => {
    keyMoved.current = true;
    setHighlight(Math.max(0, Math.min(index, shown.length - 1)));
  };
  const handleKey = (event: KeyboardEvent<HTMLInputElement>) => {
    const moves: Record<string, number> = { ArrowDown: current + 1, ArrowUp: current - 1, Home: 0, End: shown.length - 1 };
    if (event.key in moves) {
      event.preventDefault();
      moveTo(moves[event.key]);
    } else if (event.key === "Enter" && shown[current]) {
      event.preventDefault();
      run(shown[current]);
    }
  };

  return (
    <OverlayCard title="Paleta de comandos" testId="command-palette" onClose={close} className="top-[12vh] max-w-[36rem]">
      <div className="flex h-[50px] items-center gap-3 border-b border-[var(--border-subtle)] px-4">
        <Search size={17} className="shrink-0 text-[var(--text-muted)]" />
        <input
          ref={field}
          role="combobox"
          aria-expanded
          aria-controls={`${ids}-list`}
          aria-activedescendant={shown.length > 0 ? rowId(current) : undefined}
          aria-label="Paleta de comandos"
          autoComplete="off"
          spellCheck={false}
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setHighlight(0);
            if (list.current && list.current.scrollTop !== 0) list.current.scrollTop = 0;
          }}
          onKeyDown={handleKey}
          placeholder="Escribe un comando, disco o carpeta reciente..."
          className="min-w-0 flex-1 bg-transparent text-[14px] outline-none placeholder:text-[var(--text-muted)]"
        />
        <kbd className="shrink-0 rounded-[5px] border border-[var(--border-strong)] px-1.5 py-0.5 font-sans text-[10.5px] text-[var(--text-muted)]">
          ESC
        </kbd>
      </div>
      <div ref={list} id={`${ids}-list`} role="listbox" aria-label="Comandos" className="max-h-[24rem] overflow-y-auto p-1.5">
        {shown.length === 0 ? (
          <div className="px-3 py-6 text-center text-[13px] text-[var(--text-muted)]">Sin comandos coincidentes</div>
        ) : (
          (allRows ? shown : shown.slice(0, kFirstRows)).map((command, index) => (
            <PaletteRow
              key={command.id}
              command={command}
              index={index}
              rowId={rowId(index)}
              highlighted={index === current}
              onHover={setHighlight}
            />
          ))
        )}
      </div>
    </OverlayCard>
  );
}
