// Clipboard actions and transfers between locations: local queue, phone, cloud.
import type { StateCreator } from "zustand";

import { api } from "../../bridge/api";
import { isCloudPath, isHomePath, isPhonePath, isVirtualPath } from "../../lib/paths";
import { activeTab } from "../paneModel";
import { otherPane } from "../patch";
import type { AppState } from "../types";

export type TransferKind = "copy" | "move" | "compress_zip" | "extract_zip";

export interface TransfersSlice {
  copySelectionToClipboard: (pane: AppState["activePane"], cut: boolean) => Promise<void>;
  pasteFromClipboard: (pane: AppState["activePane"]) => Promise<void>;
  transferToOtherPane: (move: boolean) => Promise<void>;
  enqueueTransfer: (kind: TransferKind, sources: string[], destination: string) => Promise<void>;
}

export const createTransfersSlice: StateCreator<AppState, [], [], TransfersSlice> = (_set, get) => ({
  copySelectionToClipboard: async (id, cut) => {
    const paths = get().panes[id].selectedPaths;
    if (paths.length === 0) return;
    const toast = get().pushToast;
    if (paths.some(isCloudPath)) {
      toast("Modo Nube Sin Descarga: usa Quick Look (Space) o Abrir en navegador", "info");
      return;
    }
    try {
      await api.clipboardCopyFiles(paths, cut);
      const verb = cut ? "Cortados" : "Copiados";
      toast(`${verb} ${paths.length} elemento(s) al portapapeles de Windows`, "info");
    } catch (e) {
      toast(`Error de portapapeles: ${e}`, "error");
    }
  },

  pasteFromClipboard: async (id) => {
    const destination = activeTab(get().panes[id]).path;
    const toast = get().pushToast;
    if (isHomePath(destination)) {
      toast("Abre una carpeta destino para pegar archivos", "info");
      return;
    }
    try {
      const clip = await api.clipboardGetFiles();
      if (clip.paths.length === 0) {
        toast("No hay archivos en el portapapeles", "warning");
        return;
      }
      await get().enqueueTransfer(clip.cut ? "move" : "copy", clip.paths, destination);
    } catch (e) {
      toast(`Error al pegar: ${e}`, "error");
    }
  },

  transferToOtherPane: async (move) => {
    const s = get();
    if (!s.splitView) {
      s.pushToast("Activa el Panel Dual (F3) para transferir entre paneles", "info");
      return;
    }
    const sources = s.panes[s.activePane].selectedPaths;
    if (sources.length === 0) return;
    const destination = activeTab(s.panes[otherPane(s.activePane)]).path;
    await s.enqueueTransfer(move ? "move" : "copy", sources, destination);
  },

  enqueueTransfer: async (kind, sources, destination) => {
    if (sources.length === 0) return;
    const toast = get().pushToast;
    const locals = sources.filter((p) => !isVirtualPath(p));
    const phones = sources.filter(isPhonePath);

    if (isPhonePath(destination)) {
      if (locals.length === 0) {
        toast("Arrastra archivos locales de tu PC para enviarlos al móvil", "info");
        return;
      }
      toast(`Enviando ${locals.length} archivo(s) al móvil...`, "info");
      try {
        const count = await api.mirtalUploadToPhone(locals);
        toast(`Enviados ${count} archivo(s) a tu móvil (Mirtal_Restored)`, "success");
        void get().refreshAllPanes();
      } catch (e) {
        toast(`Error enviando al móvil: ${e}`, "error");
      }
      return;
    }

    if (isCloudPath(destination)) {
      if (phones.length > 0) {
        toast(`Transfiriendo ${phones.length} archivo(s) de Móvil → Nube (Solo RAM)...`, "info");
        try {
          const count = await api.mirtalTransferToCloud(phones, destination);
          toast(`Subidos ${count} archivo(s) del móvil directo a la nube`, "success");
          void get().refreshAllPanes();
        } catch (e) {
          toast(`Error Móvil → Nube: ${e}`, "error");
        }
        return;
      }
      if (locals.length === 0) {
        toast("Solo se pueden subir archivos locales o del móvil a la nube", "info");
        return;
      }
      toast(`Subiendo ${locals.length} archivo(s) directo a la nube...`, "info");
      try {
        const count = await api.cloudUploadFiles(locals, destination);
        toast(`Subidos ${count} archivo(s) a la nube (sin copia local)`, "success");
        void get().refreshAllPanes();
      } catch (e) {
        toast(`Error al subir a la nube: ${e}`, "error");
      }
      return;
    }

    if (phones.length > 0) {
      const move = kind === "move";
      toast(
        move
          ? `Respaldando y liberando ${phones.length} archivo(s) del móvil (SHA-256)...`
          : `Copiando ${phones.length} archivo(s) del móvil con verificación SHA-256...`,
        "info",
      );
      try {
        const result = await api.mirtalDownloadToLocal(phones, destination, move);
        toast(
          result.freed > 0
            ? `Offload SHA-256 completado: ${result.transferred} copiados y ${result.freed} liberados en el móvil`
            : `Copiados ${result.transferred} archivo(s) desde el móvil (SHA-256 OK)`,
          "success",
        );
        void get().refreshAllPanes();
      } catch (e) {
        toast(`Error descargando del móvil: ${e}`, "error");
      }
      return;
    }

    if (sources.some(isCloudPath)) {
      toast("Política Sin Descarga Local activa: los archivos en la nube no se descargan al disco", "warning");
      return;
    }

    try {
      const operation = await api.enqueueOperation(kind, sources, destination, get().conflictStrategy);
      // Progress events travel apart from replies and can overtake this one:
      // the queued record only fills in an operation no event has told of yet.
      if (!get().operations.some((op) => op.id === operation.id)) get().upsertOperation(operation);
      get().setOperationsDrawerOpen(true);
    } catch (e) {
      toast(`No se pudo encolar operación: ${e}`, "error");
    }
  },
});
