import { beforeEach, describe, expect, it, vi } from "vitest";

import { answer, calls, callsOf, dirListing, fileEntry, resetFakeApi } from "../../test/fakeApi";
import type { InputModalRequest } from "../../store/slices/ui";

vi.mock("../../bridge/api", async () => ({ api: (await import("../../test/fakeApi")).fakeApi }));

type Store = typeof import("../../store").useAppStore;
type Actions = typeof import("./dialogActions");
let store: Store;
let actions: Actions;

beforeEach(async () => {
  vi.useFakeTimers();
  resetFakeApi();
  localStorage.clear();
  answer("listDirectory", async (path: string) => dirListing(path, []));
  answer("getEntriesByPaths", async () => []);
  vi.resetModules();
  store = (await import("../../store")).useAppStore;
  actions = await import("./dialogActions");
  await store.getState().navigate("left", "C:\\obra");
  calls.length = 0;
});

const request = (over: Partial<InputModalRequest>): InputModalRequest => ({
  kind: "new_folder",
  paneId: "left",
  parentPath: "C:\\obra",
  defaultValue: "Nueva carpeta",
  ...over,
});

const toasts = () => store.getState().toasts.map((toast) => [toast.tone, toast.message]);

describe("name dialog", () => {
  it.each([
    { value: "informe.final.pdf", kind: "rename", want: [0, 13] },
    { value: ".bashrc", kind: "rename", want: [0, 7] },
    { value: "sin-punto", kind: "rename", want: [0, 9] },
    { value: "nuevo.txt", kind: "new_file", want: [0, 9] },
  ])("starts with $want of $value selected ($kind)", ({ value, kind, want }) => {
    expect(actions.initialSelection(request({ kind, defaultValue: value }))).toEqual(want);
  });

  it.each([
    { over: { kind: "new_folder" }, command: "createFolder", args: ["C:\\obra", "Fotos"], toast: "Carpeta 'Fotos' creada" },
    { over: { kind: "new_folder", parentPath: "gdrive://root" }, command: "cloudCreateFolder", args: ["gdrive://root", "Fotos"], toast: "Carpeta 'Fotos' creada" },
    { over: { kind: "new_file" }, command: "createFile", args: ["C:\\obra", "Fotos"], toast: "Archivo 'Fotos' creado" },
    { over: { kind: "rename", targetPath: "C:\\obra\\a.txt" }, command: "renameEntry", args: ["C:\\obra\\a.txt", "Fotos"], toast: "Renombrado a 'Fotos'" },
    { over: { kind: "rename", targetPath: "onedrive://root/x" }, command: "cloudRenameEntry", args: ["onedrive://root/x", "Fotos"], toast: "Renombrado a 'Fotos'" },
    {
      over: { kind: "group_selection", selectedPaths: ["C:\\obra\\a", "C:\\obra\\b"] },
      command: "groupEntriesIntoFolder",
      args: ["C:\\obra", "Fotos", ["C:\\obra\\a", "C:\\obra\\b"]],
      toast: "Agrupados 2 elementos en 'Fotos'",
    },
  ])("$command: trimmed name, success toast, closed and refreshed", async ({ over, command, args, toast }) => {
    const req = request(over);
    store.getState().setInputModal(req);
    expect(await actions.confirmName(req, "  Fotos  ")).toBe("closed");
    expect(callsOf(command)).toEqual([args]);
    expect(toasts()).toEqual([["success", toast]]);
    expect(store.getState().inputModal).toBeNull();
    expect(callsOf("listDirectory").length).toBeGreaterThan(0);
  });

  it.each([
    { kind: "new_folder", command: "createFolder" },
    { kind: "new_file", command: "createFile" },
  ])("$kind: a name the folder holds is refused before $command, and the dialog stays", async ({ kind, command }) => {
    answer("getEntriesByPaths", async (paths: string[]) => paths.map((path) => fileEntry(path, true)));
    const req = request({ kind, parentPath: "C:\\" });
    store.getState().setInputModal(req);
    expect(await actions.confirmName(req, " apuntes ")).toBe("taken");
    expect(callsOf("getEntriesByPaths")).toEqual([[["C:\\apuntes"]]]);
    expect(callsOf(command)).toEqual([]);
    expect(toasts()).toEqual([["error", "Ya existe 'apuntes' en esta carpeta"]]);
    expect(store.getState().inputModal).toBe(req);
  });

  it("a new file in a cloud folder creates nothing, informs and closes", async () => {
    const req = request({ kind: "new_file", parentPath: "gdrive://root" });
    store.getState().setInputModal(req);
    expect(await actions.confirmName(req, "nuevo.txt")).toBe("closed");
    expect(callsOf("createFile")).toEqual([]);
    expect(toasts()).toEqual([["info", "En la nube crea carpetas o sube archivos desde tu panel local"]]);
    expect(store.getState().inputModal).toBeNull();
  });

  it("a name of spaces does nothing; a failure stays open without a refresh", async () => {
    const req = request({ kind: "rename", targetPath: "C:\\obra\\a.txt" });
    store.getState().setInputModal(req);
    expect(await actions.confirmName(req, "   ")).toBe("failed");
    expect(callsOf("renameEntry")).toEqual([]);
    answer("renameEntry", async () => {
      throw "Ya existe un elemento con ese nombre";
    });
    expect(await actions.confirmName(req, "b.txt")).toBe("failed");
    expect(toasts()).toEqual([["error", "Ya existe un elemento con ese nombre"]]);
    expect(store.getState().inputModal).toBe(req);
    expect(callsOf("listDirectory")).toEqual([]);
  });

  it("saving a workspace stores it under the trimmed name", async () => {
    const req = request({ kind: "save_workspace", defaultValue: "Mi espacio" });
    store.getState().setInputModal(req);
    expect(await actions.confirmName(req, " Tarde ")).toBe("closed");
    expect(store.getState().workspaces.map((w) => w.name)).toEqual(["Tarde"]);
    expect(store.getState().inputModal).toBeNull();
  });
});

describe("delete confirmation", () => {
  it.each([
    {
      name: "one cloud item and two local ones for good",
      paths: ["gdrive://root/x", "C:\\a", "C:\\b"],
      permanent: true,
      cloud: [[["gdrive://root/x"]]],
      local: [[["C:\\a", "C:\\b"], true]],
      toast: "Movidos a la papelera de la nube 1 elemento(s)",
    },
    { name: "local to the bin", paths: ["C:\\a"], permanent: false, cloud: [], local: [[["C:\\a"], false]], toast: "Movidos a la Papelera 1 elemento(s)" },
    { name: "local for good", paths: ["C:\\a", "C:\\b"], permanent: true, cloud: [], local: [[["C:\\a", "C:\\b"], true]], toast: "Eliminados permanentemente 2 elemento(s)" },
  ])("$name", async ({ paths, permanent, cloud, local, toast }) => {
    const req = { paths, permanent, paneId: "left" as const };
    store.getState().setConfirmDelete(req);
    expect(await actions.confirmDeletion(req)).toBe(true);
    expect(callsOf("cloudDeleteEntries")).toEqual(cloud);
    expect(callsOf("deleteEntries")).toEqual(local);
    expect(toasts()).toEqual([["info", toast]]);
    expect(store.getState().confirmDelete).toBeNull();
  });

  it("a failing cloud deletion stops before the local one and stays open", async () => {
    answer("cloudDeleteEntries", async () => {
      throw "Google Drive: 403 Forbidden";
    });
    const req = { paths: ["gdrive://root/x", "C:\\a"], permanent: false, paneId: "left" as const };
    store.getState().setConfirmDelete(req);
    expect(await actions.confirmDeletion(req)).toBe(false);
    expect(callsOf("deleteEntries")).toEqual([]);
    expect(toasts()).toEqual([["error", "Google Drive: 403 Forbidden"]]);
    expect(store.getState().confirmDelete).toBe(req);
  });
});
