// The inspector's small preview of one entry: the preview's picture, else the
// entry's thumbnail, else the start of its text, else its icon.
import { Loader2 } from "lucide-react";

import type { FileEntry, FilePreview } from "../../bridge/types";
import { useAppStore } from "../../store";
import { FileIcon } from "../icons/FileIcon";
import { entryThumbnailUrl } from "../panes/schemeOrigins";
import { useThumbnailLoad } from "../panes/useThumbnailLoad";

const kTextShown = 500;

function Shown({ entry, preview }: { entry: FileEntry; preview: FilePreview | null }) {
  const thumbnail = entryThumbnailUrl(entry);
  const { load, handleLoad, handleError } = useThumbnailLoad(thumbnail);
  if (preview?.kind === "image" && preview.stream_url) {
    return <img data-testid="inspector-image" src={preview.stream_url} alt="" className="max-h-full max-w-full object-contain" />;
  }
  if (thumbnail !== null && load !== "failed") {
    // Hidden until it loads: a thumbnail the back end refuses never shows as a broken picture.
    const shown = load === "loaded" ? "" : "invisible";
    return <img src={thumbnail} alt="" onLoad={handleLoad} onError={handleError} className={`max-h-full max-w-full object-contain ${shown}`} />;
  }
  if (preview?.text_content) {
    return (
      <pre data-testid="inspector-text" className="h-full w-full overflow-hidden p-2 font-[family-name:var(--font-code)] text-[10.5px] leading-snug whitespace-pre-wrap text-[var(--text-secondary)]">
        {preview.text_content.slice(0, kTextShown)}
      </pre>
    );
  }
  return <FileIcon category={entry.category} extension={entry.extension} name={entry.name} isSymlink={entry.is_symlink} size={56} />;
}

export function PreviewBox({ entry, preview, loading }: { entry: FileEntry; preview: FilePreview | null; loading: boolean }) {
  return (
    <div data-testid="inspector-preview" className="relative flex h-[8rem] items-center justify-center overflow-hidden rounded-[10px] bg-[var(--surface-active)]">
      <Shown entry={entry} preview={preview} />
      {loading && <Loader2 size={14} className="absolute top-2 left-2 animate-spin text-[var(--text-muted)]" />}
      <button
        type="button"
        title="Vista previa completa (Space)"
        onClick={() => useAppStore.getState().openQuickLookEntry(entry)}
        className="btn-tactile absolute right-2 bottom-2 rounded-md bg-black/60 px-2 py-0.5 text-[11px] text-white hover:bg-black/75"
      >
        Quick Look
      </button>
    </div>
  );
}
