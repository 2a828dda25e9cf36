// Pure rules of the quick look: stepping, the header line, the folder figures
// and where "Extraer aquí" puts an archive.
import type { DiskUsageReport, FileEntry, FilePreview } from "../../bridge/types";
import { formatBytes, formatCount, formatDate } from "../../lib/format";
import { parentOf } from "../../lib/paths";
import type { FolderSizeEntry } from "../../store/paneModel";

/** The position after a step of +1 or -1, wrapping at both ends. */
export function stepIndex(index: number, step: number, count: number): number {
  return (index + step + count) % count;
}

/** "C:\a\fotos.ZIP" named "fotos.ZIP" -> "C:\a\fotos". */
export function extractDestination(path: string, previewName: string): string {
  const parent = (parentOf(path) ?? "").replace(/\\+$/, "");
  return `${parent}\\${previewName.replace(/\.zip$/i, "")}`;
}

export function displayName(path: string, entry: FileEntry | null, preview: FilePreview | null): string {
  return entry?.name ?? preview?.name ?? path;
}

/** "Archivo PDF · 1.5 MB · 12/03/2026, 10:00 · 800 × 600 px". */
export function headerLine(entry: FileEntry | null, preview: FilePreview | null, folderMode: boolean): string {
  if (folderMode) return "Carpeta";
  const parts = [entry?.extension ? `Archivo ${entry.extension.toUpperCase()}` : "Archivo"];
  const size = preview?.size ?? entry?.size;
  if (size !== undefined) parts.push(formatBytes(size));
  const modified = preview?.modified_ms ?? entry?.modified_ms ?? 0;
  if (modified > 0) parts.push(formatDate(modified));
  if (preview?.image_width != null && preview.image_height != null) {
    parts.push(`${preview.image_width} × ${preview.image_height} px`);
  }
  return parts.join(" · ");
}

export interface FolderFigures {
  size: string;
  files: string;
  dirs: string;
}


/**
 * The three figures of a folder: from the usage report, else the pane's
 * folder-size scan, else (virtual folders) the listed entries, else a
 * placeholder while loading, else a dash.
 */
export function folderFigures(
  report: DiskUsageReport | null,
  scanned: FolderSizeEntry | undefined,
  listed: FileEntry[] | null,
  loading: boolean,
): FolderFigures {
  if (report) {
    return { size: formatBytes(report.total_size), files: formatCount(report.total_files), dirs: formatCount(report.total_dirs) };
  }
  if (scanned) return { size: formatBytes(scanned.size), files: formatCount(scanned.files), dirs: formatCount(scanned.dirs) };
  if (listed) {
    const files = listed.filter((entry) => !entry.is_dir);
    const size = listed.reduce((sum, entry) => sum + entry.size, 0);
    return { size: formatBytes(size), files: String(files.length), dirs: String(listed.length - files.length) };
  }
  if (loading) return { size: "Calculando...", files: "···", dirs: "···" };
  return { size: "—", files: "—", dirs: "—" };
}
