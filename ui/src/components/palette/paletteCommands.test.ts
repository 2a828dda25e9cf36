import { beforeEach, describe, expect, it, vi } from "vitest";

import { callsOf, resetFakeApi } from "../../test/fakeApi";

vi.mock("../../bridge/api", async () => ({ api: (await import("../../test/fakeApi")).fakeApi }));

const { buildPaletteCommands, filterPaletteCommands } = await import("./paletteCommands");
type AppState = import("../../store").AppState;
type DriveInfo = import("../../bridge/types").DriveInfo;

const drive = (path: string, label: string, type: DriveInfo["drive_type"] = "fixed"): DriveInfo => ({
  path,
  label,
  fs_type: "ext4",
  drive_type: type,
  total_bytes: 100,
  free_bytes: 50,
  used_bytes: 50,
});

interface Setup {
  dark?: boolean;
  folder?: string;
  selected?: string[];
  gdrive?: boolean;
  phone?: string | null;
  elevated?: boolean;
  drives?: DriveInfo[];
  home?: string;
  recent?: string[];
}

// A store record with the fields the palette reads; every action records its call.
function fakeState(setup: Setup, actions: Array<[string, unknown[]]>): AppState {
  const pane = {
    tabs: [{ id: "t1", path: setup.folder ?? "C:\\obra" }],
    activeTabId: "t1",
    selectedPaths: setup.selected ?? [],
    entries: [{ path: "C:\\obra\\a.txt" }, { path: "C:\\obra\\b.txt" }],
  };
  const fields: Record<string, unknown> = {
    activePane: "right",
    panes: { left: pane, right: pane },
    dark: setup.dark ?? true,
    systemInfo: {
      drives: setup.drives ?? [drive("C:\\", "Sistema"), drive("D:\\", "")],
      quick_access: [{ id: "downloads", name: "Descargas", path: "C:\\home\\me\\Descargas", icon: "downloads" }],
      is_elevated: setup.elevated ?? false,
      home_dir: setup.home ?? "C:\\home\\me",
    },
    pinnedHomeItems: [{ id: "p1", name: "Proyectos", path: "C:\\home\\me\\Proyectos", icon: "folder" }],
    cloudAccounts: [
      { provider: "gdrive", connected: setup.gdrive ?? false },
      { provider: "onedrive", connected: false },
    ],
    mirtalStatus: { connected: setup.phone != null, device: setup.phone ?? null },
    recentPaths: setup.recent ?? [],
    workspaces: [
      { id: "ws-1", name: "Doble", splitView: true, leftPath: "C:\\a", rightPath: "D:\\b" },
      { id: "ws-2", name: "Simple", splitView: false, leftPath: "C:\\c", rightPath: "C:\\" },
    ],
  };
  return new Proxy(fields, {
    get: (target, name: string) =>
      name in target ? target[name] : (...args: unknown[]) => void actions.push([name, args]),
  }) as unknown as AppState;
}

function build(setup: Setup = {}) {
  const actions: Array<[string, unknown[]]> = [];
  const state = fakeState(setup, actions);
  const commands = buildPaletteCommands(state, () => state);
  const run = (id: string) => {
    const command = commands.find((c) => c.id === id);
    if (!command) throw new Error(`no item ${id}`);
    command.run();
    return actions;
  };
  return { commands, run, actions };
}

beforeEach(() => resetFakeApi());

describe("palette items", () => {
  it("lists the fixed actions in order, with the shortcut table's keys", () => {
    const fixed = build().commands.slice(0, 25).map((c) => [c.id, c.label, c.shortcut ?? "", c.category]);
    expect(fixed).toEqual([
      ["global-search", "Búsqueda instantánea global", "Ctrl+Shift+F", "Acción"],
      ["toggle-sidebar", "Mostrar / Ocultar panel lateral", "Ctrl+B", "Acción"],
      ["toggle-inspector", "Mostrar / Ocultar Panel Inspector", "Alt+P", "Acción"],
      ["find-duplicates", "Buscar archivos duplicados (BLAKE3)", "Ctrl+Shift+D", "Acción"],
      ["save-workspace", "Guardar disposición actual como Espacio de Trabajo", "", "Acción"],
      ["reindex-now", "Re-indexar búsqueda global ahora", "", "Acción"],
      ["accent-crimson", "Color de acento: Carmesí", "", "Acción"],
      ["accent-sapphire", "Color de acento: Zafiro", "", "Acción"],
      ["accent-emerald", "Color de acento: Esmeralda", "", "Acción"],
      ["accent-violet", "Color de acento: Violeta", "", "Acción"],
      ["antigravity-mcp", "Conectar con Antigravity (MCP)", "", "Acción"],
      ["default-explorer", "Explorador predeterminado de Windows", "", "Acción"],
      ["split-view", "Alternar Panel Dual (Vista dividida)", "F3", "Acción"],
      ["new-tab", "Nueva pestaña en carpeta actual", "Ctrl+T", "Acción"],
      ["reopen-tab", "Reabrir última pestaña cerrada", "Ctrl+Shift+T", "Acción"],
      ["new-folder", "Crear nueva carpeta aquí", "Ctrl+Shift+N", "Acción"],
      ["bulk-rename", "Renombrado masivo con Regex", "", "Acción"],
      ["disk-usage", "Analizar espacio en disco de carpeta actual", "", "Acción"],
      ["terminal", "Abrir Windows Terminal aquí", "", "Acción"],
      ["ops-drawer", "Abrir cola de operaciones (Copias / ZIP)", "", "Acción"],
      ["toggle-hidden", "Mostrar / Ocultar archivos ocultos y del sistema", "Ctrl+H", "Acción"],
      ["toggle-theme", "Cambiar a Grafito Claro", "", "Acción"],
      ["cloud-gdrive", "Google Drive (Conexión directa · Sin descarga local)", "", "Ir a"],
      ["cloud-onedrive", "OneDrive (Nube)", "", "Ir a"],
      ["mirtal-mobile", "Conectar Móvil (Mirtal APK con PIN)", "", "Ir a"],
    ]);
  });

  it("appends workspaces, drives, sidebar folders and the first 8 recent folders", () => {
    const recent = Array.from({ length: 10 }, (_, i) => `C:\\r${i}`);
    const places = build({ recent }).commands.slice(25).map((c) => [c.id, c.label, c.subtitle ?? "", c.category]);
    expect(places).toEqual([
      ["ws-ws-1", "Espacio: Doble", "C:\\a | D:\\b", "Ir a"],
      ["ws-ws-2", "Espacio: Simple", "C:\\c", "Ir a"],
      ["drive-C:\\", "Sistema (C:)", "C:\\", "Ir a"],
      ["drive-D:\\", "Disco (D:)", "D:\\", "Ir a"],
      ["pin-p1", "Proyectos", "C:\\home\\me\\Proyectos", "Ir a"],
      ...recent.slice(0, 8).map((path) => [`recent-${path}`, path, "", "Reciente"]),
    ]);
  });

  it("names the theme, the phone and the analysis folder from the state", () => {
    const light = build({ dark: false, phone: "Pixel 8", folder: "olvane://home" }).commands;
    const label = (id: string) => light.find((c) => c.id === id)!;
    expect(label("toggle-theme").label).toBe("Cambiar a Mirtal Obsidian (Negro Absoluto)");
    expect(label("mirtal-mobile").label).toBe("Móvil · Pixel 8");
    expect(label("find-duplicates").subtitle).toBe("C:\\home\\me\\Descargas");
    expect(label("disk-usage").subtitle).toBe("olvane://home");
  });
});

describe("palette actions", () => {
  const cases: Array<{ name: string; setup?: Setup; id: string; calls: Array<[string, unknown[]]> }> = [
    { name: "search opens", id: "global-search", calls: [["setSearchModalOpen", [true]]] },
    { name: "a new tab opens on the home page", id: "new-tab", calls: [["addTab", ["right"]]] },
    { name: "accent", id: "accent-emerald", calls: [["setAccent", ["emerald"]]] },
    { name: "theme flips", id: "toggle-theme", calls: [["setTheme", [false]]] },
    { name: "duplicates in the folder", id: "find-duplicates", calls: [["setDuplicatesModalRoot", ["C:\\obra"]]] },
    {
      name: "new folder in the active folder",
      id: "new-folder",
      calls: [["setInputModal", [{ kind: "new_folder", paneId: "right", parentPath: "C:\\obra", defaultValue: "Nueva carpeta" }]]],
    },
    {
      name: "save workspace",
      id: "save-workspace",
      calls: [["setInputModal", [{ kind: "save_workspace", paneId: "right", parentPath: "C:\\obra", defaultValue: "Mi espacio" }]]],
    },
    { name: "bulk rename of every entry", id: "bulk-rename", calls: [["setBulkRenamePaths", [["C:\\obra\\a.txt", "C:\\obra\\b.txt"]]]] },
    {
      name: "bulk rename of the selection",
      setup: { selected: ["C:\\obra\\b.txt"] },
      id: "bulk-rename",
      calls: [["setBulkRenamePaths", [["C:\\obra\\b.txt"]]]],
    },
    { name: "Google Drive connects first", id: "cloud-gdrive", calls: [["setCloudConnectModalProvider", ["gdrive"]]] },
    { name: "Google Drive opens when connected", setup: { gdrive: true }, id: "cloud-gdrive", calls: [["navigate", ["right", "gdrive://root"]]] },
    { name: "the phone connects first", id: "mirtal-mobile", calls: [["setMirtalModalOpen", [true]]] },
    { name: "the phone opens when connected", setup: { phone: "Pixel" }, id: "mirtal-mobile", calls: [["navigate", ["right", "mirtal://root"]]] },
    { name: "a drive opens", id: "drive-D:\\", calls: [["navigate", ["right", "D:\\"]]] },
    { name: "a workspace applies", id: "ws-ws-2", calls: [["applyWorkspace", ["ws-2"]]] },
    { name: "a recent folder opens", setup: { recent: ["C:\\r"] }, id: "recent-C:\\r", calls: [["navigate", ["right", "C:\\r"]]] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(build(c.setup).run(c.id)).toEqual(c.calls);
    });
  }

  it("re-indexes the home folder and the fixed drives other than C:, as elevated says", () => {
    build({
      elevated: true,
      drives: [drive("C:\\", ""), drive("D:\\", "Datos"), drive("E:\\", "USB", "removable"), drive("c:\\", "")],
    }).run("reindex-now");
    expect(callsOf("startSearchIndex")).toEqual([[["C:\\home\\me", "D:\\"], true]]);
  });

  it("does not re-index without a home folder nor another drive", () => {
    build({ home: "", drives: [drive("C:\\", "")] }).run("reindex-now");
    expect(callsOf("startSearchIndex")).toEqual([]);
  });

  it("opens the terminal in the active folder", () => {
    build().run("terminal");
    expect(callsOf("openInTerminal")).toEqual([["C:\\obra"]]);
  });
});

describe("palette filter", () => {
  const { commands } = build({ recent: ["C:\\home\\me\\Fotos"] });
  const ids = (query: string) => filterPaletteCommands(commands, query).map((c) => c.id);
  const cases: Array<[query: string, expected: (found: string[]) => void]> = [
    ["", (found) => expect(found).toHaveLength(commands.length)],
    ["   ", (found) => expect(found).toHaveLength(commands.length)],
    ["reciente", (found) => expect(found).toEqual(["recent-C:\\home\\me\\Fotos"])],
    ["  ACENTO ", (found) => expect(found).toEqual(["accent-crimson", "accent-sapphire", "accent-emerald", "accent-violet"])],
    ["disco (d:)", (found) => expect(found).toEqual(["drive-D:\\"])],
    ["mcp_config", (found) => expect(found).toEqual(["antigravity-mcp"])],
    ["zzz", (found) => expect(found).toEqual([])],
  ];
  for (const [query, expected] of cases) {
    it(`"${query}"`, () => expected(ids(query)));
  }
});
