// The body of the quick look for a file, by what its preview holds.
import { Loader2 } from "lucide-react";

import type { FileEntry, FilePreview } from "../../bridge/types";
import { formatBytes } from "../../lib/format";
import { FileIcon } from "../icons/FileIcon";
import { ArchiveView } from "./ArchiveView";
import { CodeView } from "./CodeView";
import { MarkdownView } from "./MarkdownView";
import { AudioView, ImageView, PdfView, VideoView } from "./MediaViews";

export function LoadingState({ cloud }: { cloud: boolean }) {
  return (
    <div className="flex flex-1 items-center justify-center gap-2 text-[13px] text-[var(--text-muted)]">
      <Loader2 size={18} className="animate-spin" />
      {cloud ? "Cargando vista previa en RAM (sin descarga local)..." : "Cargando vista previa..."}
    </div>
  );
}

export function ErrorState({ text }: { text: string }) {
  return (
    <div data-testid="quicklook-error" className="flex flex-1 items-center justify-center p-6 text-center text-[13px] text-[var(--danger)]">
      {text}
    </div>
  );
}

function FileCard({ preview, entry }: { preview: FilePreview; entry: FileEntry | null }) {
  return (
    <div data-testid="quicklook-card" className="flex flex-1 flex-col items-center justify-center gap-2 p-6 text-center">
      <FileIcon category={entry?.category ?? "other"} extension={entry?.extension ?? ""} size={68} />
      <div className="text-[15px] font-semibold">{preview.name}</div>
      <div className="text-[12.5px] text-[var(--text-muted)]">
        {formatBytes(preview.size)} · {preview.mime}
      </div>
      <div className="max-w-full text-[11.5px] break-all text-[var(--text-muted)]">{preview.path}</div>
    </div>
  );
}

interface FileBodyProps {
  preview: FilePreview | null;
  entry: FileEntry | null;
  loading: boolean;
  error: string | null;
  cloud: boolean;
  zoomed: boolean;
  sourceView: boolean;
  onToggleZoom: () => void;
  onExtract: (() => void) | null;
}

export function FileBody(props: FileBodyProps) {
  const { preview, zoomed, sourceView } = props;
  if (props.loading) return <LoadingState cloud={props.cloud} />;
  if (props.error !== null) return <ErrorState text={props.error} />;
  if (!preview) return null;
  const url = preview.stream_url;
  const text = preview.text_content;
  if (preview.kind === "image" && url) return <ImageView url={url} zoomed={zoomed} onToggleZoom={props.onToggleZoom} />;
  if (preview.kind === "pdf" && url) return <PdfView url={url} />;
  if (preview.kind === "video" && url) return <VideoView url={url} />;
  if (preview.kind === "audio" && url) return <AudioView url={url} name={preview.name} />;
  if (preview.kind === "markdown" && !sourceView && text !== null) return <MarkdownView text={text} />;
  if ((preview.kind === "text" || preview.kind === "markdown") && text !== null) {
    return <CodeView text={text} language={preview.language} truncated={preview.truncated} size={preview.size} />;
  }
  if (preview.kind === "archive" && preview.archive_entries) {
    return <ArchiveView entries={preview.archive_entries} onExtract={props.onExtract} />;
  }
  return <FileCard preview={preview} entry={props.entry} />;
}
