// What the quick look's buttons do. Actions that leave the quick look close it
// first; pinning, terminal, properties, web, copy and hashes keep it open.
import { useState } from "react";

import { api } from "../../bridge/api";
import type { FileEntry, FileHashes, FilePreview } from "../../bridge/types";
import { copyText } from "../../lib/clipboard";
import { useAppStore } from "../../store";
import { activeTab } from "../../store/paneModel";
import { extractDestination } from "./quickLookRules";

const store = () => useAppStore.getState();
const close = () => store().setQuickLookPath(null);
const folderOfActivePane = () => activeTab(store().panes[store().activePane]).path;

function toastFailure(call: Promise<unknown>) {
  call.catch((error) => store().pushToast(String(error), "error"));
}

export function useQuickLookActions(path: string, name: string) {
  const [hashes, setHashes] = useState<{ path: string; value: FileHashes } | null>(null);
  const [hashing, setHashing] = useState(false);

  const computeHashes = async () => {
    if (hashing) return;
    setHashing(true);
    try {
      const value = await api.computeFileHashes(path);
      if (useAppStore.getState().quickLookPath === path) setHashes({ path, value });
    } catch (error) {
      store().pushToast(`Error calculando hash: ${error}`, "error");
    } finally {
      setHashing(false);
    }
  };

  return {
    hashes: hashes?.path === path ? hashes.value : null,
    hashing,
    computeHashes,
    close,
    openFolder: (target: string) => {
      close();
      void store().navigate(store().activePane, target);
    },
    showFile: (entry: FileEntry) => store().openQuickLookEntry(entry),
    openFile: () => void api.openEntry(path).catch(() => {}),
    openInBrowser: () => toastFailure(api.cloudOpenInBrowser(path)),
    openTerminal: () => toastFailure(api.openInTerminal(path)),
    showProperties: () => toastFailure(api.showProperties(path)),
    newTab: () => {
      close();
      void store().addTab(store().activePane, path);
    },
    pinToHome: () => store().pinFolderToHome(path, name),
    analyzeSpace: () => {
      close();
      store().setDiskUsageRoot(path);
    },
    copyContent: (text: string) =>
      void copyText(text).then(() => store().pushToast("Contenido copiado al portapapeles", "info")),
    copyPath: () => void copyText(path).then(() => store().pushToast("Ruta copiada", "info")),
    rename: () => {
      close();
      const s = store();
      s.setInputModal({ kind: "rename", paneId: s.activePane, parentPath: folderOfActivePane(), targetPath: path, defaultValue: name });
    },
    remove: () => {
      close();
      store().setConfirmDelete({ paths: [path], permanent: false, paneId: store().activePane });
    },
    extract: (preview: FilePreview) => {
      close();
      void store().enqueueTransfer("extract_zip", [path], extractDestination(path, preview.name));
    },
  };
}

export type QuickLookActions = ReturnType<typeof useQuickLookActions>;
