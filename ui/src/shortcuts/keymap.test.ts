import { beforeEach, describe, expect, it, vi } from "vitest";

import { calls, resetFakeApi } from "../test/fakeApi";

vi.mock("../bridge/api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));

const { handleGlobalKey } = await import("./keymap");
type AppState = import("../store").AppState;

interface Setup {
  folder?: string;
  selected?: string[];
  splitView?: boolean;
  quickLook?: boolean;
  palette?: boolean;
  search?: boolean;
  duplicates?: string | null;
  /** A store field that opens a dialog, set to a request. */
  dialog?: [string, unknown];
}

const kClosedDialogs = {
  inputModal: null,
  confirmDelete: null,
  bulkRenamePaths: null,
  diskUsageRoot: null,
  cloudConnectModalProvider: null,
  mirtalModalOpen: false,
  defaultExplorerModalOpen: false,
  mcpModalOpen: false,
};

// A store record with the fields the handler reads; every action records its call.
function fakeState(setup: Setup, actions: Array<[string, unknown[]]>): AppState {
  const pane = {
    tabs: [{ id: "t1", path: setup.folder ?? "C:\\obra" }],
    activeTabId: "t1",
    selectedPaths: setup.selected ?? [],
    entries: [{ name: "a.txt", path: "C:\\obra\\a.txt", is_dir: false }],
  };
  const fields: Record<string, unknown> = {
    activePane: "left",
    panes: { left: pane, right: pane },
    splitView: setup.splitView ?? false,
    quickLookPath: setup.quickLook ? "C:\\obra\\a.txt" : null,
    commandPaletteOpen: setup.palette ?? false,
    searchModalOpen: setup.search ?? false,
    duplicatesModalRoot: setup.duplicates ?? null,
    systemInfo: null,
    ...kClosedDialogs,
    ...(setup.dialog ? { [setup.dialog[0]]: setup.dialog[1] } : {}),
  };
  return new Proxy(fields, {
    get: (target, name: string) =>
      name in target ? target[name] : (...args: unknown[]) => void actions.push([name, args]),
  }) as unknown as AppState;
}

interface Press {
  key: string;
  code?: string;
  ctrl?: boolean;
  meta?: boolean;
  alt?: boolean;
  shift?: boolean;
  inField?: "input" | "textarea" | "editable";
}

function keyEvent(press: Press): KeyboardEvent {
  const event = new KeyboardEvent("keydown", {
    key: press.key,
    code: press.code ?? "",
    ctrlKey: press.ctrl ?? false,
    metaKey: press.meta ?? false,
    altKey: press.alt ?? false,
    shiftKey: press.shift ?? false,
    bubbles: true,
    cancelable: true,
  });
  let target: Element = document.createElement("div");
  if (press.inField === "editable") {
    // jsdom has no editing: the element says what a browser would.
    target = document.createElement("div");
    Object.defineProperty(target, "isContentEditable", { value: true });
  } else if (press.inField) {
    target = document.createElement(press.inField);
  }
  document.body.append(target);
  target.dispatchEvent(event);
  target.remove();
  return event;
}

beforeEach(() => resetFakeApi());

// Each case: the key press, the state, the action called (or none) and whether the default is suppressed.
const cases: Array<{ name: string; press: Press; setup?: Setup; action: [string, unknown[]] | null; prevented: boolean }> = [
  { name: "Ctrl+K toggles the palette", press: { key: "k", ctrl: true }, action: ["setCommandPaletteOpen", [true]], prevented: true },
  { name: "Ctrl+K closes an open palette", press: { key: "k", ctrl: true }, setup: { palette: true }, action: ["setCommandPaletteOpen", [false]], prevented: true },
  { name: "Meta counts as Ctrl", press: { key: "k", meta: true }, action: ["setCommandPaletteOpen", [true]], prevented: true },
  { name: "Shift ignored on Ctrl+K, upper-case letter", press: { key: "K", ctrl: true, shift: true }, action: ["setCommandPaletteOpen", [true]], prevented: true },
  { name: "Caps Lock letter", press: { key: "B", ctrl: true }, action: ["toggleSidebar", []], prevented: true },
  { name: "tier 1 works in a text field", press: { key: "b", ctrl: true, inField: "input" }, action: ["toggleSidebar", []], prevented: true },
  { name: "Ctrl+Shift+B is not Ctrl+B", press: { key: "B", ctrl: true, shift: true }, action: null, prevented: false },
  { name: "Ctrl+Shift+P opens the palette", press: { key: "P", ctrl: true, shift: true }, setup: { palette: true }, action: ["setCommandPaletteOpen", [true]], prevented: true },
  { name: "Ctrl+Shift+F opens the search", press: { key: "F", ctrl: true, shift: true }, action: ["setSearchModalOpen", [true]], prevented: true },
  { name: "Ctrl+Alt+T acts as Ctrl+T", press: { key: "t", ctrl: true, alt: true }, action: ["addTab", ["left"]], prevented: true },
  { name: "Ctrl+Shift+T reopens", press: { key: "T", ctrl: true, shift: true }, action: ["reopenClosedTab", []], prevented: true },
  { name: "Ctrl+W closes the active tab", press: { key: "w", ctrl: true, shift: true }, action: ["closeTab", ["left", "t1"]], prevented: true },
  { name: "tier 2 does nothing in a textarea", press: { key: "t", ctrl: true, inField: "textarea" }, action: null, prevented: false },
  { name: "tier 2 does nothing in an editable element", press: { key: "Delete", inField: "editable" }, setup: { selected: ["C:\\obra\\a.txt"] }, action: null, prevented: false },
  { name: "Delete in the filter box deletes a character", press: { key: "Delete", inField: "input" }, setup: { selected: ["C:\\obra\\a.txt"] }, action: null, prevented: false },
  { name: "Ctrl+Shift+D opens duplicates on the folder", press: { key: "D", ctrl: true, shift: true }, action: ["setDuplicatesModalRoot", ["C:\\obra"]], prevented: true },
  { name: "Ctrl+Shift+D by the physical key", press: { key: "s", code: "KeyD", ctrl: true, shift: true }, action: ["setDuplicatesModalRoot", ["C:\\obra"]], prevented: true },
  { name: "Ctrl+Shift+D closes open duplicates", press: { key: "D", ctrl: true, shift: true }, setup: { duplicates: "C:\\" }, action: ["setDuplicatesModalRoot", [null]], prevented: true },
  { name: "Ctrl+Alt+D acts as Alt+D", press: { key: "d", ctrl: true, alt: true }, action: null, prevented: true },
  { name: "Ctrl+2 in a field", press: { key: "2", ctrl: true, inField: "input" }, action: ["setViewMode", ["left", "compact"]], prevented: true },
  { name: "F3 toggles split view", press: { key: "F3" }, action: ["toggleSplitView", []], prevented: true },
  { name: "Ctrl+Shift+G with nothing selected prevents only", press: { key: "G", ctrl: true, shift: true }, action: null, prevented: true },
  { name: "Ctrl+Shift+G on a virtual folder prevents only", press: { key: "G", ctrl: true, shift: true }, setup: { folder: "tag://red", selected: ["x"] }, action: null, prevented: true },
  {
    name: "Ctrl+Shift+G groups the selection",
    press: { key: "G", ctrl: true, shift: true },
    setup: { selected: ["C:\\obra\\a.txt"] },
    action: ["setInputModal", [{ kind: "group_selection", paneId: "left", parentPath: "C:\\obra", selectedPaths: ["C:\\obra\\a.txt"], defaultValue: "Carpeta agrupada" }]],
    prevented: true,
  },
  { name: "Ctrl+Shift+N on the home page prevents only", press: { key: "N", ctrl: true, shift: true }, setup: { folder: "olvane://home" }, action: null, prevented: true },
  {
    name: "Ctrl+Shift+N in a cloud folder",
    press: { key: "N", ctrl: true, shift: true },
    setup: { folder: "gdrive://root" },
    action: ["setInputModal", [{ kind: "new_folder", paneId: "left", parentPath: "gdrive://root", defaultValue: "Nueva carpeta" }]],
    prevented: true,
  },
  { name: "Alt+ArrowLeft goes back", press: { key: "ArrowLeft", alt: true }, action: ["goBack", ["left"]], prevented: true },
  { name: "ArrowLeft alone is the pane's", press: { key: "ArrowLeft" }, action: null, prevented: false },
  { name: "Backspace goes up", press: { key: "Backspace" }, action: ["goUp", ["left"]], prevented: true },
  { name: "Backspace with Quick Look open", press: { key: "Backspace" }, setup: { quickLook: true }, action: null, prevented: false },
  { name: "Backspace with the palette open", press: { key: "Backspace" }, setup: { palette: true }, action: null, prevented: false },
  { name: "Tab in single view keeps focus movement", press: { key: "Tab" }, action: null, prevented: false },
  { name: "Tab in split view switches pane", press: { key: "Tab", shift: true }, setup: { splitView: true }, action: ["setActivePane", ["right"]], prevented: true },
  { name: "Tab in split view with the search open", press: { key: "Tab" }, setup: { splitView: true, search: true }, action: null, prevented: false },
  { name: "Ctrl+C without a selection keeps page copy", press: { key: "c", ctrl: true }, action: null, prevented: false },
  { name: "Ctrl+C copies the selection", press: { key: "c", ctrl: true }, setup: { selected: ["x"] }, action: ["copySelectionToClipboard", ["left", false]], prevented: true },
  { name: "Ctrl+X cuts", press: { key: "X", ctrl: true, shift: true }, setup: { selected: ["x"] }, action: ["copySelectionToClipboard", ["left", true]], prevented: true },
  { name: "Ctrl+V pastes", press: { key: "v", ctrl: true }, action: ["pasteFromClipboard", ["left"]], prevented: true },
  {
    name: "F2 renames the single listed entry",
    press: { key: "F2" },
    setup: { selected: ["C:\\obra\\a.txt"] },
    action: ["setInputModal", [{ kind: "rename", paneId: "left", parentPath: "C:\\obra", targetPath: "C:\\obra\\a.txt", defaultValue: "a.txt" }]],
    prevented: true,
  },
  { name: "F2 with two selected", press: { key: "F2" }, setup: { selected: ["a", "b"] }, action: null, prevented: false },
  { name: "F5 in split view with a selection copies", press: { key: "F5" }, setup: { splitView: true, selected: ["x"] }, action: ["transferToOtherPane", [false]], prevented: true },
  { name: "F5 in single view refreshes", press: { key: "F5" }, setup: { selected: ["x"] }, action: ["refreshPane", ["left"]], prevented: true },
  { name: "F6 in split view moves", press: { key: "F6" }, setup: { splitView: true, selected: ["x"] }, action: ["transferToOtherPane", [true]], prevented: true },
  { name: "F6 in single view", press: { key: "F6" }, setup: { selected: ["x"] }, action: null, prevented: false },
  { name: "Delete asks for the Recycle Bin", press: { key: "Delete" }, setup: { selected: ["x"] }, action: ["setConfirmDelete", [{ paths: ["x"], permanent: false, paneId: "left" }]], prevented: true },
  { name: "Shift+Delete asks to delete for good", press: { key: "Delete", shift: true }, setup: { selected: ["x"] }, action: ["setConfirmDelete", [{ paths: ["x"], permanent: true, paneId: "left" }]], prevented: true },
  { name: "Delete with nothing selected", press: { key: "Delete" }, action: null, prevented: false },
  // A dialog keeps the keys: Enter and Tab act on its own buttons.
  { name: "F2 under the delete confirmation", press: { key: "F2" }, setup: { selected: ["C:\\obra\\a.txt"], dialog: ["confirmDelete", { paths: ["x"] }] }, action: null, prevented: false },
  { name: "Tab in split view under the name dialog", press: { key: "Tab" }, setup: { splitView: true, dialog: ["inputModal", { kind: "new_folder" }] }, action: null, prevented: false },
  { name: "Alt+Enter under the bulk rename", press: { key: "Enter", alt: true }, setup: { selected: ["x"], dialog: ["bulkRenamePaths", ["x"]] }, action: null, prevented: false },
  { name: "Ctrl+K under the disk usage", press: { key: "k", ctrl: true }, setup: { dialog: ["diskUsageRoot", "C:\\"] }, action: null, prevented: false },
  { name: "Delete under a connection panel", press: { key: "Delete" }, setup: { selected: ["x"], dialog: ["mirtalModalOpen", true] }, action: null, prevented: false },
  { name: "Ctrl+Shift+D still closes the duplicates over another dialog", press: { key: "D", ctrl: true, shift: true }, setup: { duplicates: "C:\\", dialog: ["confirmDelete", { paths: ["x"] }] }, action: ["setDuplicatesModalRoot", [null]], prevented: true },
  { name: "Ctrl+Shift+D does not open the duplicates over a dialog", press: { key: "D", ctrl: true, shift: true }, setup: { dialog: ["mcpModalOpen", true] }, action: null, prevented: false },
];

describe("global shortcuts", () => {
  it.each(cases)("$name", ({ press, setup, action, prevented }) => {
    const actions: Array<[string, unknown[]]> = [];
    const state = fakeState(setup ?? {}, actions);
    const event = keyEvent(press);
    handleGlobalKey(event, state);
    expect(actions).toEqual(action ? [action] : []);
    expect(event.defaultPrevented).toBe(prevented);
  });

  it("sends the focus events; Ctrl+F from the address field still reaches the filter", () => {
    const heard: string[] = [];
    const hear = (event: Event) => heard.push(event.type);
    window.addEventListener("olvane:focus-address", hear);
    window.addEventListener("olvane:focus-filter", hear);
    const state = fakeState({}, []);
    handleGlobalKey(keyEvent({ key: "l", ctrl: true }), state);
    handleGlobalKey(keyEvent({ key: "d", alt: true, shift: true }), state);
    handleGlobalKey(keyEvent({ key: "f", ctrl: true, inField: "input" }), state);
    expect(heard).toEqual(["olvane:focus-address", "olvane:focus-address", "olvane:focus-filter"]);
  });

  it("Alt+Enter asks for the properties of the single selection", async () => {
    handleGlobalKey(keyEvent({ key: "Enter", alt: true }), fakeState({ selected: ["C:\\obra\\a.txt"] }, []));
    handleGlobalKey(keyEvent({ key: "Enter", alt: true }), fakeState({ selected: ["a", "b"] }, []));
    expect(calls).toEqual([["showProperties", ["C:\\obra\\a.txt"]]]);
  });
});
