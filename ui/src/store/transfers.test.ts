import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { answer, callsOf, resetFakeApi } from "../test/fakeApi";

vi.mock("../bridge/api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));

type Store = typeof import("./index").useAppStore;
let store: Store;

beforeEach(async () => {
  // Fake timers: a save timer left by an earlier store never fires into this test.
  vi.useFakeTimers();
  resetFakeApi();
  localStorage.clear();
  vi.resetModules();
  store = (await import("./index")).useAppStore;
});

const toasts = () => store.getState().toasts.map((t) => [t.message, t.tone]);

afterEach(() => {
  vi.useRealTimers();
});

describe("enqueueTransfer", () => {
  it.each([
    {
      name: "local and phone files onto a cloud folder send only the phone file",
      sources: ["C:\\a.txt", "mirtal://root/b.jpg"],
      destination: "gdrive://root",
      command: "mirtalTransferToCloud",
      args: [["mirtal://root/b.jpg"], "gdrive://root"],
      shown: [
        ["Transfiriendo 1 archivo(s) de Móvil → Nube (Solo RAM)...", "info"],
        ["Subidos 7 archivo(s) del móvil directo a la nube", "success"],
      ],
    },
    {
      name: "cloud files onto a local folder only warn",
      sources: ["gdrive://x", "C:\\a.txt"],
      destination: "C:\\dest",
      command: null,
      args: null,
      shown: [["Política Sin Descarga Local activa: los archivos en la nube no se descargan al disco", "warning"]],
    },
    {
      name: "local files onto the phone are uploaded",
      sources: ["C:\\a.txt", "gdrive://x"],
      destination: "mirtal://root",
      command: "mirtalUploadToPhone",
      args: [["C:\\a.txt"]],
      shown: [
        ["Enviando 1 archivo(s) al móvil...", "info"],
        ["Enviados 7 archivo(s) a tu móvil (Mirtal_Restored)", "success"],
      ],
    },
    {
      name: "only cloud files onto a cloud folder are refused",
      sources: ["onedrive://x"],
      destination: "gdrive://root",
      command: null,
      args: null,
      shown: [["Solo se pueden subir archivos locales o del móvil a la nube", "info"]],
    },
    {
      name: "phone files moved to a local folder are freed on the phone",
      sources: ["mirtal://root/a.jpg", "C:\\x"],
      destination: "C:\\dest",
      command: "mirtalDownloadToLocal",
      args: [["mirtal://root/a.jpg"], "C:\\dest", true],
      shown: [
        ["Respaldando y liberando 1 archivo(s) del móvil (SHA-256)...", "info"],
        ["Offload SHA-256 completado: 1 copiados y 1 liberados en el móvil", "success"],
      ],
    },
  ])("$name", async ({ sources, destination, command, args, shown }) => {
    answer("mirtalTransferToCloud", async () => 7);
    answer("mirtalUploadToPhone", async () => 7);
    answer("mirtalDownloadToLocal", async () => ({ transferred: 1, freed: 1 }));
    await store.getState().enqueueTransfer("move", sources, destination);
    if (command) expect(callsOf(command)).toEqual([args]);
    expect(callsOf("enqueueOperation")).toEqual([]);
    expect(toasts()).toEqual(shown);
  });

  it("queues local files with the conflict strategy and opens the drawer", async () => {
    answer("enqueueOperation", async () => ({ id: "op1", kind: "copy", status: "queued" }));
    store.getState().setConflictStrategy("overwrite");
    await store.getState().enqueueTransfer("copy", ["C:\\a.txt"], "C:\\dest");
    expect(callsOf("enqueueOperation")).toEqual([["copy", ["C:\\a.txt"], "C:\\dest", "overwrite"]]);
    expect(store.getState().operations.map((o) => o.id)).toEqual(["op1"]);
    expect(store.getState().operationsDrawerOpen).toBe(true);
  });

  it("keeps a progress event that overtook the reply to the queuing", async () => {
    answer("enqueueOperation", async () => {
      store.getState().upsertOperation({ id: "op1", kind: "compress_zip", status: "completed" });
      return { id: "op1", kind: "compress_zip", status: "queued" };
    });
    await store.getState().enqueueTransfer("compress_zip", ["C:\\a.txt"], "C:\\lote.zip");
    expect(store.getState().operations.map((o) => o.status)).toEqual(["completed"]);
  });

  it("puts the back end's text after the prefix of a failure", async () => {
    answer("enqueueOperation", async () => {
      throw "No disponible todavía: enqueue_operation";
    });
    await store.getState().enqueueTransfer("copy", ["C:\\a.txt"], "C:\\dest");
    expect(toasts()).toEqual([["No se pudo encolar operación: No disponible todavía: enqueue_operation", "error"]]);
  });
});

describe("clipboard", () => {
  it("refuses to copy cloud files and counts the copied ones", async () => {
    const s = store.getState();
    s.setSelection("left", ["gdrive://x"]);
    await s.copySelectionToClipboard("left", false);
    s.setSelection("left", ["C:\\a", "C:\\b"]);
    await s.copySelectionToClipboard("left", true);
    expect(callsOf("clipboardCopyFiles")).toEqual([[["C:\\a", "C:\\b"], true]]);
    expect(toasts()).toEqual([
      ["Modo Nube Sin Descarga: usa Quick Look (Space) o Abrir en navegador", "info"],
      ["Cortados 2 elemento(s) al portapapeles de Windows", "info"],
    ]);
  });

  it("does not paste onto the home page", async () => {
    await store.getState().pasteFromClipboard("left");
    expect(callsOf("clipboardGetFiles")).toEqual([]);
    expect(toasts()).toEqual([["Abre una carpeta destino para pegar archivos", "info"]]);
  });
});
