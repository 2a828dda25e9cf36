// What the quick look loads for its path: a file's preview, a local folder's
// usage (one level) or a cloud or phone folder's listing. Everything starts
// over when the path or its folder status changes; a late answer for an older
// path is dropped.
import { useEffect, useState } from "react";

import { api } from "../../bridge/api";
import type { DiskUsageReport, FileEntry, FilePreview } from "../../bridge/types";
import { isCloudPath, isPhonePath } from "../../lib/paths";
import { streamsPdf } from "./pdfHead";

export interface QuickLookData {
  preview: FilePreview | null;
  usage: DiskUsageReport | null;
  remoteEntries: FileEntry[] | null;
  loading: boolean;
  error: string | null;
}

const kLoading: QuickLookData = { preview: null, usage: null, remoteEntries: null, loading: true, error: null };

const kUnreadablePdf = "No se puede mostrar el PDF: el archivo está dañado o no se puede leer.";

async function loadFile(path: string): Promise<Partial<QuickLookData>> {
  const preview = await api.getFilePreview(path);
  if (preview.kind === "pdf" && preview.stream_url && !(await streamsPdf(preview.stream_url))) {
    return { preview, error: kUnreadablePdf };
  }
  return { preview };
}

async function load(path: string, folderMode: boolean): Promise<Partial<QuickLookData>> {
  if (!folderMode) return loadFile(path);
  if (isCloudPath(path)) return { remoteEntries: (await api.cloudListDirectory(path, "name", "asc")).listing.entries };
  if (isPhonePath(path)) {
    return { remoteEntries: (await api.mirtalListDirectory(path, "name", "asc", false)).listing.entries };
  }
  return { usage: await api.analyzeDiskUsage(path, 1) };
}

export function useQuickLookData(path: string, folderMode: boolean): QuickLookData {
  const [data, setData] = useState<QuickLookData>(kLoading);
  useEffect(() => {
    let current = true;
    setData(kLoading);
    load(path, folderMode).then(
      (loaded) => current && setData({ ...kLoading, ...loaded, loading: false }),
      (error) => current && setData({ ...kLoading, loading: false, error: String(error) }),
    );
    return () => {
      current = false;
    };
  }, [path, folderMode]);
  return data;
}
