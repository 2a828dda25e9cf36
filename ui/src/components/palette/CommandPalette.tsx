// The command palette: a field over the filtered list of actions and places.
// Once the page has loaded it, it stays drawn while closed, hidden and put
// back to an empty query with the first item highlighted, so that Ctrl+K only
// shows it instead of building the list library's rows under the key press.
import { startTransition, useEffect, useMemo, useRef, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { shallow } from "zustand/shallow";

import { useAppStore, type AppState } from "../../store";
import type { LazyPanelProps } from "../panels/lazyPanels";
import { OverlayCard } from "../panels/OverlayCard";
import { nextIdle, whenIdleAfterFirstPaint } from "../panels/preloadable";
import { buildPaletteCommands, filterPaletteCommands, type PaletteCommand, type PaletteInputs } from "./paletteCommands";
import { PaletteList } from "./PaletteList";

const kFocusDelayMs = 10;
// Rows drawn with the palette's first frame: a screenful. The rest follow once
// the page is idle after that frame, so that a palette opened before the page
// has drawn it hidden still shows at once.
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

/**
 * The store fields the list is built from. While the palette is open they
 * follow the store; while it is hidden they catch up when the page is idle,
 * so that a change elsewhere does not redraw an unseen list in its own frame.
 */
function usePaletteInputs(open: boolean): PaletteInputs {
  const [hiddenInputs, setHiddenInputs] = useState(() => selectInputs(useAppStore.getState()));
  const [wasOpen, setWasOpen] = useState(open);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (!open) setHiddenInputs(selectInputs(useAppStore.getState()));
  }
  const inputs = useAppStore(useShallow((s) => (open ? selectInputs(s) : hiddenInputs)));

  useEffect(() => {
    if (open) return;
    // Waits for an idle moment without asking for a frame: a change that
    // draws nothing keeps drawing nothing.
    let live = true;
    let waiting = false;
    const catchUp = () => {
      waiting = false;
      if (!live) return;
      const next = selectInputs(useAppStore.getState());
      // As a transition, the unseen list's redraw gives way to any key pressed meanwhile.
      startTransition(() => setHiddenInputs((previous) => (shallow(previous, next) ? previous : next)));
    };
    const unsubscribe = useAppStore.subscribe(() => {
      if (waiting) return;
      waiting = true;
      void nextIdle().then(catchUp);
    });
    return () => {
      live = false;
      unsubscribe();
    };
  }, [open]);
  return inputs;
}

function close() {
  useAppStore.getState().setCommandPaletteOpen(false);
}

function run(command: PaletteCommand) {
  close();
  command.run();
}

export default function CommandPalette({ open }: LazyPanelProps) {
  const inputs = usePaletteInputs(open);
  const commands = useMemo(() => buildPaletteCommands(inputs, useAppStore.getState), [inputs]);
  const [query, setQuery] = useState("");
  const shown = useMemo(() => filterPaletteCommands(commands, query), [commands, query]);
  const allRows = useIdleAfterFirstFrame();
  const [highlighted, setHighlighted] = useState("");
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);

  // Each closing puts the state back as a fresh opening has it.
  const [wasOpen, setWasOpen] = useState(open);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (!open) {
      setQuery("");
      setHighlighted(commands[0]?.id ?? "");
    }
  }

  // Hidden, the field leaves the Tab order and the list goes back to its top;
  // shown, the field takes the focus.
  useEffect(() => {
    if (field.current) field.current.tabIndex = open ? 0 : -1;
    if (!open) {
      if (list.current) list.current.scrollTop = 0;
      return;
    }
    const timer = setTimeout(() => field.current?.focus({ preventScroll: true }), kFocusDelayMs);
    return () => clearTimeout(timer);
  }, [open]);

  return (
    <OverlayCard
      title="Paleta de comandos"
      testId="command-palette"
      shown={open}
      onClose={close}
      className="top-[12vh] max-w-[36rem]"
    >
      <PaletteList
        query={query}
        onQuery={setQuery}
        highlighted={highlighted}
        onHighlight={setHighlighted}
        shown={allRows ? shown : shown.slice(0, kFirstRows)}
        onRun={run}
        field={field}
        list={list}
      />
    </OverlayCard>
  );
}
