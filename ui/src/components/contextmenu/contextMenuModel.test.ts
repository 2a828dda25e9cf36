import { beforeEach, describe, expect, it, vi } from "vitest";

import { answer, callsOf, fileEntry, resetFakeApi } from "../../test/fakeApi";

vi.mock("../../bridge/api", async () => ({ api: (await import("../../test/fakeApi")).fakeApi }));
const copied: string[] = [];
vi.mock("../../lib/clipboard", () => ({ copyText: async (text: string) => void copied.push(text) }));

const { buildContextMenu, extractTarget, menuPosition, zipTarget } = await import("./contextMenuModel");
type AppState = import("../../store").AppState;
type FileEntry = import("../../bridge/types").FileEntry;
type MenuRow = import("./contextMenuModel").MenuRow;

describe("menu position", () => {
  // x, y of the click; window width and height; where the menu's corner goes.
  const cases: Array<[x: number, y: number, w: number, h: number, left: number, top: number]> = [
    [300, 200, 1220, 760, 300, 200],
    [1215, 755, 1220, 760, 975, 340],
    [975, 340, 1220, 760, 975, 340],
    [976, 341, 1220, 760, 975, 340],
    [2, 3, 1220, 760, 8, 8],
    [0, 0, 1220, 760, 8, 8],
    [600, 400, 620, 420, 375, 8],
    [100, 100, 200, 300, 8, 8],
  ];
  for (const [x, y, w, h, left, top] of cases) {
    it(`(${x}, ${y}) in ${w}×${h}`, () => expect(menuPosition(x, y, w, h)).toEqual({ left, top }));
  }
});

describe("archive names", () => {
  const cases: Array<[folder: string, targets: string[], zip: string]> = [
    ["C:\\obra", ["C:\\obra\\informe.final.docx"], "C:\\obra\\informe.final.zip"],
    ["C:\\obra\\\\", ["C:\\obra\\Planos"], "C:\\obra\\Planos.zip"],
    ["C:\\obra", ["C:\\obra\\a.txt", "C:\\obra\\b.txt"], "C:\\obra\\archivo.zip"],
    ["C:\\", ["C:\\.bashrc"], "C:\\.bashrc.zip"],
  ];
  for (const [folder, targets, zip] of cases) {
    it(zip, () => expect(zipTarget(folder, targets)).toBe(zip));
  }
  it("extracts into a folder named after the archive, whatever the case of .zip", () => {
    expect(extractTarget("C:\\obra\\", "Fotos.ZIP")).toBe("C:\\obra\\Fotos");
    expect(extractTarget("C:\\obra", "datos.zip.zip")).toBe("C:\\obra\\datos.zip");
  });
});

interface Setup {
  folder?: string;
  selected?: string[];
  splitView?: boolean;
  tags?: Record<string, string[]>;
}

function fakeState(setup: Setup, actions: Array<[string, unknown[]]>): AppState {
  const pane = { tabs: [{ id: "t1", path: setup.folder ?? "C:\\obra" }], activeTabId: "t1", selectedPaths: setup.selected ?? [] };
  const fields: Record<string, unknown> = {
    panes: { left: pane, right: pane },
    splitView: setup.splitView ?? false,
    fileTags: setup.tags ?? {},
  };
  return new Proxy(fields, {
    get: (target, name: string) =>
      name in target ? target[name] : (...args: unknown[]) => void actions.push([name, args]),
  }) as unknown as AppState;
}

function open(setup: Setup, entry: FileEntry | null) {
  const actions: Array<[string, unknown[]]> = [];
  const rows = buildContextMenu(fakeState(setup, actions), { x: 10, y: 10, paneId: "right", entry });
  const labels = rows.map((row: MenuRow) =>
    row.kind === "item" ? row.label : row.kind === "note" ? `(${row.text})` : row.kind === "tags" ? "[Etiqueta]" : "---",
  );
  const choose = (label: string) => {
    const row = rows.find((r) => r.kind === "item" && r.label === label);
    if (!row || row.kind !== "item") throw new Error(`no row ${label}`);
    row.run();
    return actions;
  };
  return { rows, labels, choose, actions };
}

const file = fileEntry("C:\\obra\\informe.final.docx");
const folder = fileEntry("C:\\obra\\Planos", true);
const zip = fileEntry("C:\\obra\\Fotos.zip");

describe("menu rows", () => {
  const tail = ["Abrir en Terminal", "Abrir en VS Code", "Propiedades de Windows", "Más opciones de Windows...", "---", "Mover a Papelera"];
  const cases: Array<{ name: string; setup?: Setup; entry: FileEntry | null; labels: string[] }> = [
    {
      name: "a local file",
      entry: file,
      labels: [
        "Abrir", "Vista previa (Quick Look)", "---", "Copiar", "Cortar", "Copiar ruta completa", "Copiar nombre", "[Etiqueta]", "---",
        "Renombrar", "Comprimir a ZIP", "Anclar / Quitar en página Inicio", "---", ...tail,
      ],
    },
    {
      name: "a local folder in split view",
      setup: { splitView: true },
      entry: folder,
      labels: [
        "Abrir", "Abrir en nueva pestaña", "---", "Copiar", "Cortar", "Copiar al otro panel", "Copiar ruta completa", "Copiar nombre",
        "[Etiqueta]", "---", "Renombrar", "Comprimir a ZIP", "Anclar / Quitar en página Inicio", "Fijar en barra lateral",
        "Analizar espacio", "Buscar duplicados aquí", "---", ...tail,
      ],
    },
    {
      name: "a zip among several selected",
      setup: { selected: ["C:\\obra\\Fotos.zip", "C:\\obra\\notas.txt"] },
      entry: zip,
      labels: [
        "Abrir", "Vista previa (Quick Look)", "---", "Copiar", "Cortar", "Copiar ruta completa", "Copiar nombre", "[Etiqueta]", "---",
        "Agrupar en carpeta (2)", "Renombrar lote (2)", "Extraer ZIP aquí", "Anclar / Quitar en página Inicio", "---", ...tail,
      ],
    },
    {
      name: "the local background",
      entry: null,
      labels: ["Nueva carpeta", "Nuevo archivo de texto", "---", "Pegar aquí", "Abrir en Terminal", "Analizar espacio de carpeta", "Propiedades de carpeta"],
    },
    {
      name: "a cloud file",
      setup: { folder: "gdrive://root" },
      entry: fileEntry("gdrive://f/1/a.pdf"),
      labels: [
        "Vista previa en RAM (Sin descarga)", "Abrir en navegador web", "Anclar / Quitar en página Inicio", "---",
        "Renombrar en la nube", "Mover a Papelera en la nube",
      ],
    },
    {
      name: "a cloud folder",
      setup: { folder: "onedrive://root" },
      entry: fileEntry("onedrive://f/2", true),
      labels: ["Abrir carpeta en la nube", "Abrir en navegador web", "Anclar / Quitar en página Inicio", "---", "Renombrar en la nube", "Mover a Papelera en la nube"],
    },
    { name: "a cloud background", setup: { folder: "gdrive://root" }, entry: null, labels: ["Nueva carpeta en la nube", "(Modo 0 archivos locales activo)"] },
    {
      name: "a phone background",
      setup: { folder: "mirtal://all" },
      entry: null,
      labels: ["(Arrastra archivos desde tu PC aquí (o usa Panel Dual F3) para enviarlos al móvil.)"],
    },
    { name: "a phone file without split view", setup: { folder: "mirtal://all" }, entry: fileEntry("mirtal://file/7"), labels: ["Vista previa en RAM"] },
    {
      name: "a phone file in split view",
      setup: { folder: "mirtal://all", splitView: true },
      entry: fileEntry("mirtal://file/7"),
      labels: ["Vista previa en RAM", "---", "Copiar al otro panel (SHA-256)", "Respaldar y liberar en móvil"],
    },
    { name: "a phone category", setup: { folder: "mirtal://root" }, entry: fileEntry("mirtal://cat/image", true), labels: ["Abrir categoría del móvil"] },
    {
      name: "a phone file shown in a local split pane is still a phone item",
      setup: { folder: "C:\\obra" },
      entry: fileEntry("mirtal://file/7"),
      labels: ["Vista previa en RAM"],
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(open(c.setup ?? {}, c.entry).labels).toEqual(c.labels));
  }
});

beforeEach(() => resetFakeApi());

describe("menu actions", () => {
  const two = { selected: ["C:\\obra\\a.txt", "C:\\obra\\b.txt"] };
  const cases: Array<{ name: string; setup?: Setup; entry: FileEntry | null; label: string; calls: Array<[string, unknown[]]> }> = [
    { name: "compress one file", entry: file, label: "Comprimir a ZIP", calls: [["enqueueTransfer", ["compress_zip", [file.path], "C:\\obra\\informe.final.zip"]]] },
    {
      name: "compress two selected",
      setup: two,
      entry: fileEntry("C:\\obra\\a.txt"),
      label: "Comprimir a ZIP",
      calls: [["enqueueTransfer", ["compress_zip", two.selected, "C:\\obra\\archivo.zip"]]],
    },
    { name: "extract", entry: zip, label: "Extraer ZIP aquí", calls: [["enqueueTransfer", ["extract_zip", [zip.path], "C:\\obra\\Fotos"]]] },
    { name: "copy", entry: file, label: "Copiar", calls: [["copySelectionToClipboard", ["right", false]]] },
    { name: "cut", entry: file, label: "Cortar", calls: [["copySelectionToClipboard", ["right", true]]] },
    { name: "paste", entry: null, label: "Pegar aquí", calls: [["pasteFromClipboard", ["right"]]] },
    {
      name: "rename",
      entry: file,
      label: "Renombrar",
      calls: [["setInputModal", [{ kind: "rename", paneId: "right", parentPath: "C:\\obra", targetPath: file.path, defaultValue: file.name }]]],
    },
    {
      name: "group",
      setup: two,
      entry: fileEntry("C:\\obra\\a.txt"),
      label: "Agrupar en carpeta (2)",
      calls: [["setInputModal", [{ kind: "group_selection", paneId: "right", parentPath: "C:\\obra", selectedPaths: two.selected, defaultValue: "Carpeta agrupada" }]]],
    },
    { name: "bulk rename", setup: two, entry: fileEntry("C:\\obra\\a.txt"), label: "Renombrar lote (2)", calls: [["setBulkRenamePaths", [two.selected]]] },
    { name: "trash", setup: two, entry: fileEntry("C:\\obra\\a.txt"), label: "Mover a Papelera", calls: [["setConfirmDelete", [{ paths: two.selected, permanent: false, paneId: "right" }]]] },
    { name: "new text file", entry: null, label: "Nuevo archivo de texto", calls: [["setInputModal", [{ kind: "new_file", paneId: "right", parentPath: "C:\\obra", defaultValue: "nuevo.txt" }]]] },
    { name: "open in a new tab", entry: folder, label: "Abrir en nueva pestaña", calls: [["addTab", ["right", folder.path]]] },
    { name: "sidebar", entry: folder, label: "Fijar en barra lateral", calls: [["toggleFavorite", [folder.path, "Planos"]]] },
    { name: "duplicates", entry: folder, label: "Buscar duplicados aquí", calls: [["setDuplicatesModalRoot", [folder.path]]] },
    {
      name: "pin on the home page",
      entry: file,
      label: "Anclar / Quitar en página Inicio",
      calls: [["togglePinOnHomePage", [{ path: file.path, name: file.name, is_dir: false, extension: "docx", category: "other" }]]],
    },
    { name: "phone backup", setup: { folder: "mirtal://all", splitView: true }, entry: fileEntry("mirtal://file/7"), label: "Respaldar y liberar en móvil", calls: [["transferToOtherPane", [true]]] },
    {
      name: "new cloud folder",
      setup: { folder: "gdrive://root" },
      entry: null,
      label: "Nueva carpeta en la nube",
      calls: [["setInputModal", [{ kind: "new_folder", paneId: "right", parentPath: "gdrive://root", defaultValue: "Nueva carpeta" }]]],
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(open(c.setup ?? {}, c.entry).choose(c.label)).toEqual(c.calls));
  }

  it("sends the targets to the native menu and the entry to the desktop tools", () => {
    const menu = open(two, fileEntry("C:\\obra\\a.txt"));
    for (const label of ["Más opciones de Windows...", "Abrir en Terminal", "Abrir en VS Code", "Propiedades de Windows"]) menu.choose(label);
    expect(callsOf("showNativeContextMenu")).toEqual([[two.selected]]);
    expect(callsOf("openInTerminal")).toEqual([["C:\\obra\\a.txt"]]);
    expect(callsOf("openInVscode")).toEqual([["C:\\obra\\a.txt"]]);
    expect(callsOf("showProperties")).toEqual([["C:\\obra\\a.txt"]]);
  });

  it("copies the targets' full paths and names, one per line", async () => {
    copied.length = 0;
    const menu = open(two, fileEntry("C:\\obra\\a.txt"));
    menu.choose("Copiar ruta completa");
    menu.choose("Copiar nombre");
    expect(copied).toEqual(["C:\\obra\\a.txt\nC:\\obra\\b.txt", "a.txt\nb.txt"]);
    await vi.waitFor(() =>
      expect(menu.actions).toEqual([
        ["pushToast", ["Ruta copiada al portapapeles", "info"]],
        ["pushToast", ["Nombre copiado al portapapeles", "info"]],
      ]),
    );
  });

  it("turns a failed back-end call into an error toast with its text", async () => {
    answer("showNativeContextMenu", () => Promise.reject("No hay elemento seleccionado"));
    const menu = open({}, file);
    menu.choose("Más opciones de Windows...");
    await vi.waitFor(() => expect(menu.actions).toEqual([["pushToast", ["No hay elemento seleccionado", "error"]]]));
  });

  it("checks the tags the clicked entry has, by its path's identity, and tags every target", () => {
    const menu = open({ ...two, tags: { "c:\\obra\\a.txt": ["blue", "green"] } }, fileEntry("C:\\obra\\A.txt\\"));
    const tags = menu.rows.find((row) => row.kind === "tags");
    if (tags?.kind !== "tags") throw new Error("no tag row");
    expect(tags.checked).toEqual(["blue", "green"]);
    tags.toggle("red");
    expect(menu.actions).toEqual([["toggleFileTag", [two.selected, "red"]]]);
  });
});
