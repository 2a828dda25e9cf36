// Path rules of the page: names, parents, address-bar steps, the virtual
// locations (home page, tag views, cloud drives, phone) and tab titles.
// Local paths are Windows paths; "/" is accepted as a separator.
import type { SystemInfo } from "../bridge/types";
import { findColorTag, type TagColor } from "./tags";

export const HOME_PATH = "olvane://home";
const kTagPrefix = "tag://";

export type CloudProvider = "gdrive" | "onedrive";

export function isHomePath(path: string): boolean {
  return path.trim().toLowerCase() === HOME_PATH;
}

export function isTagPath(path: string): boolean {
  return path.trim().toLowerCase().startsWith(kTagPrefix);
}

/** The colour of a tag view, or null when the path names none of the six. */
export function tagColorOf(path: string): TagColor | null {
  if (!isTagPath(path)) return null;
  const color = path.trim().toLowerCase().slice(kTagPrefix.length);
  return findColorTag(color)?.color ?? null;
}

export function tagPath(color: TagColor): string {
  return kTagPrefix + color;
}

export function cloudProviderOf(path: string): CloudProvider | null {
  if (path.startsWith("gdrive://")) return "gdrive";
  if (path.startsWith("onedrive://")) return "onedrive";
  return null;
}

export function isCloudPath(path: string): boolean {
  return cloudProviderOf(path) !== null;
}

export function isPhonePath(path: string): boolean {
  return path.startsWith("mirtal://");
}

export function isVirtualPath(path: string): boolean {
  return isHomePath(path) || isTagPath(path) || isCloudPath(path) || isPhonePath(path);
}

/** False on the home page and in tag views: they gather entries of other folders and hold none of their own. */
export function canCreateEntriesIn(path: string): boolean {
  return !isHomePath(path) && !isTagPath(path);
}

/** Identity of a path: trailing backslashes removed, lower-cased. */
export function pathKey(path: string): string {
  return path.replace(/\\+$/, "").toLowerCase();
}

export function samePath(a: string, b: string): boolean {
  return pathKey(a) === pathKey(b);
}

const kBareDrive = /^[A-Za-z]:$/;

/** "C:\a\b\" -> "b"; "D:" -> "D:\"; "C:\" -> "C:\". */
export function nameOf(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, "");
  if (trimmed === "") return path;
  if (kBareDrive.test(trimmed)) return trimmed + "\\";
  const last = trimmed.slice(Math.max(trimmed.lastIndexOf("\\"), trimmed.lastIndexOf("/")) + 1);
  return last === "" ? path : last;
}

/** "C:\a\b" -> "C:\a"; "C:\a" -> "C:\"; "C:\" and "a" have none. */
export function parentOf(path: string): string | null {
  const trimmed = path.replace(/\//g, "\\").replace(/\\+$/, "");
  if (trimmed === "" || kBareDrive.test(trimmed)) return null;
  const cut = trimmed.lastIndexOf("\\");
  if (cut < 0) return null;
  const parent = trimmed.slice(0, cut);
  if (parent === "") return null;
  return kBareDrive.test(parent) ? parent + "\\" : parent;
}

/** "C:\a" + "b" -> "C:\a\b"; "C:\" + "b" -> "C:\b". */
export function childPath(folder: string, name: string): string {
  return `${folder.replace(/\\+$/, "")}\\${name}`;
}

export interface AddressStep {
  label: string;
  path: string;
}

/** "C:\a\b" -> C:\ , C:\a , C:\a\b (each with its label). */
export function addressSteps(path: string): AddressStep[] {
  const parts = path
    .replace(/\//g, "\\")
    .replace(/\\+$/, "")
    .split("\\")
    .filter((part) => part !== "");
  const steps: AddressStep[] = [];
  parts.forEach((part, index) => {
    if (index === 0 && part.endsWith(":")) {
      steps.push({ label: part, path: part + "\\" });
      return;
    }
    const previous = steps.length > 0 ? steps[steps.length - 1].path : "";
    const joined = previous === "" || previous.endsWith("\\") ? previous + part : previous + "\\" + part;
    steps.push({ label: part, path: joined });
  });
  return steps;
}

/** The title of a tab showing `path`. */
export function tabTitle(path: string): string {
  if (isHomePath(path)) return "Inicio";
  if (isTagPath(path)) {
    const color = tagColorOf(path);
    return color ? `Etiqueta · ${findColorTag(color)!.label}` : "Etiqueta";
  }
  if (path.startsWith("gdrive://")) return "Google Drive";
  if (path.startsWith("onedrive://")) return "OneDrive";
  if (isPhonePath(path)) return "Móvil";
  return nameOf(path);
}

function isUsableDrive(drive: SystemInfo["drives"][number]): boolean {
  return drive.total_bytes > 0 && drive.fs_type.trim() !== "";
}

export function usableDrives(info: SystemInfo | null): SystemInfo["drives"] {
  return (info?.drives ?? []).filter(isUsableDrive);
}

/** Where the duplicates and disk-usage dialogs start for a pane showing `path`. */
export function defaultAnalysisRoot(path: string, info: SystemInfo | null): string {
  const trimmed = path.trim();
  if (trimmed !== "" && !isVirtualPath(trimmed)) return trimmed;
  const downloads = info?.quick_access.find((item) => item.icon === "downloads");
  if (downloads?.path) return downloads.path;
  if (info?.home_dir) return info.home_dir;
  return usableDrives(info)[0]?.path ?? "C:\\";
}

/** Lower-cases, decomposes and drops the combining accents: "Imágenes" -> "imagenes". */
export function foldAccents(text: string): string {
  return text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");
}

/** A test that is true when every word of the query occurs in the folded text, in any order. */
export function wordMatcher(query: string): (text: string) => boolean {
  const words = foldAccents(query.trim()).split(/\s+/).filter((word) => word !== "");
  if (words.length === 0) return () => true;
  return (text) => {
    const folded = foldAccents(text);
    return words.every((word) => folded.includes(word));
  };
}

export function matchesWords(text: string, query: string): boolean {
  return wordMatcher(query)(text);
}
