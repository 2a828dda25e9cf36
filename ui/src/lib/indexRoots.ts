// The folders a whole-machine index covers: the home folder, then every fixed
// drive other than C: (C: is the root, and the home folder already holds the
// user's files there).
import type { SystemInfo } from "../bridge/types";
import { samePath } from "./paths";

export function globalIndexRoots(info: SystemInfo | null): string[] {
  if (!info) return [];
  const candidates = [
    info.home_dir,
    ...info.drives
      .filter((drive) => drive.drive_type === "fixed" && !drive.path.toUpperCase().startsWith("C:\\"))
      .map((drive) => drive.path),
  ];
  const roots: string[] = [];
  for (const candidate of candidates) {
    if (!candidate || candidate.trim() === "") continue;
    if (roots.some((root) => samePath(root, candidate))) continue;
    roots.push(candidate);
  }
  return roots;
}

/** "D:\" -> "D:". */
export function driveLetter(path: string): string {
  return path.replace(/\\+$/, "");
}
