// What the name-entry and delete dialogs do when confirmed: the command for
// the request's kind, the toast, and the refresh. A rejection becomes an
// error toast and the dialog stays open.
import { api } from "../../bridge/api";
import { childPath, isCloudPath } from "../../lib/paths";
import { useAppStore } from "../../store";
import type { ConfirmDeleteRequest, InputModalRequest } from "../../store/slices/ui";

export const kNameTitles: Record<string, string> = {
  new_folder: "Crear nueva carpeta",
  new_file: "Crear nuevo archivo",
  save_workspace: "Guardar espacio de trabajo",
  rename: "Renombrar elemento",
};

export function nameDialogTitle(request: InputModalRequest): string {
  if (request.kind === "group_selection") return `Agrupar ${request.selectedPaths?.length ?? 0} elementos en carpeta`;
  return kNameTitles[request.kind] ?? kNameTitles.rename;
}

/** The part of the starting text selected when the field takes the focus: the stem when renaming. */
export function initialSelection(request: InputModalRequest): [number, number] {
  const value = request.defaultValue;
  const dot = value.lastIndexOf(".");
  if (request.kind === "rename" && dot > 0) return [0, dot];
  return [0, value.length];
}

/** How a confirmation ended: closed on success, kept open after a failure, or kept open on a name the folder already holds. */
export type NameOutcome = "closed" | "failed" | "taken";

class NameTaken extends Error {}

/**
 * Refuses a new folder or file whose exact name the local folder already holds
 * (hidden entries and links to existing entries count). A folder of that name
 * would otherwise be "created" without any change on disk.
 */
async function ensureNameFree(parentPath: string, name: string): Promise<void> {
  const held = await api.getEntriesByPaths([childPath(parentPath, name)]);
  if (held.length > 0) throw new NameTaken(`Ya existe '${name}' en esta carpeta`);
}

async function runName(request: InputModalRequest, name: string): Promise<string | null> {
  const { parentPath } = request;
  if (request.kind === "group_selection") {
    const paths = request.selectedPaths ?? [];
    await api.groupEntriesIntoFolder(parentPath, name, paths);
    return `Agrupados ${paths.length} elementos en '${name}'`;
  }
  if (request.kind === "new_folder") {
    if (isCloudPath(parentPath)) {
      await api.cloudCreateFolder(parentPath, name);
    } else {
      await ensureNameFree(parentPath, name);
      await api.createFolder(parentPath, name);
    }
    return `Carpeta '${name}' creada`;
  }
  if (request.kind === "new_file") {
    if (isCloudPath(parentPath)) {
      useAppStore.getState().pushToast("En la nube crea carpetas o sube archivos desde tu panel local", "info");
      return null;
    }
    await ensureNameFree(parentPath, name);
    await api.createFile(parentPath, name);
    return `Archivo '${name}' creado`;
  }
  if (request.kind === "rename" && request.targetPath) {
    if (isCloudPath(request.targetPath)) await api.cloudRenameEntry(request.targetPath, name);
    else await api.renameEntry(request.targetPath, name);
    return `Renombrado a '${name}'`;
  }
  return null;
}

/** Confirms the name dialog with the typed text. */
export async function confirmName(request: InputModalRequest, text: string): Promise<NameOutcome> {
  const name = text.trim();
  if (name === "") return "failed";
  const store = useAppStore.getState();
  if (request.kind === "save_workspace") {
    store.saveCurrentWorkspace(name);
    store.setInputModal(null);
    return "closed";
  }
  let done: string | null;
  try {
    done = await runName(request, name);
  } catch (error) {
    if (error instanceof NameTaken) {
      store.pushToast(error.message, "error");
      return "taken";
    }
    store.pushToast(String(error), "error");
    return "failed";
  }
  if (done) store.pushToast(done, "success");
  store.setInputModal(null);
  await useAppStore.getState().refreshPane(request.paneId);
  return "closed";
}

/** Confirms the deletion: cloud paths first (to the drive's trash), then the local ones; true when it closed. */
export async function confirmDeletion(request: ConfirmDeleteRequest): Promise<boolean> {
  const store = useAppStore.getState();
  const cloud = request.paths.filter(isCloudPath);
  const local = request.paths.filter((path) => !isCloudPath(path));
  try {
    if (cloud.length > 0) await api.cloudDeleteEntries(cloud);
    if (local.length > 0) await api.deleteEntries(local, request.permanent);
  } catch (error) {
    store.pushToast(String(error), "error");
    return false;
  }
  if (cloud.length > 0) store.pushToast(`Movidos a la papelera de la nube ${cloud.length} elemento(s)`, "info");
  else if (request.permanent) store.pushToast(`Eliminados permanentemente ${local.length} elemento(s)`, "info");
  else store.pushToast(`Movidos a la Papelera ${local.length} elemento(s)`, "info");
  store.setConfirmDelete(null);
  await useAppStore.getState().refreshAllPanes();
  return true;
}
