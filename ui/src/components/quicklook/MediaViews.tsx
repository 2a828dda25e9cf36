// The stream-backed views of the quick look: image, PDF, video and audio, each
// loaded from the back end's stream address.
import { Music } from "lucide-react";

export function ImageView({ url, zoomed, onToggleZoom }: { url: string; zoomed: boolean; onToggleZoom: () => void }) {
  return (
    <div className={`min-h-0 flex-1 ${zoomed ? "overflow-auto" : "flex items-center justify-center overflow-hidden p-4"}`}>
      <img
        data-testid="quicklook-image"
        src={url}
        alt=""
        draggable={false}
        onClick={onToggleZoom}
        className={zoomed ? "max-w-none cursor-zoom-out" : "max-h-full max-w-full cursor-zoom-in object-contain"}
      />
    </div>
  );
}

export function PdfView({ url }: { url: string }) {
  return <iframe data-testid="quicklook-pdf" title="PDF" src={url} className="min-h-0 w-full flex-1 border-0 bg-white" />;
}

export function VideoView({ url }: { url: string }) {
  return (
    <div className="flex min-h-0 flex-1 items-center justify-center bg-black">
      <video data-testid="quicklook-video" src={url} controls autoPlay className="max-h-full max-w-full" />
    </div>
  );
}

export function AudioView({ url, name }: { url: string; name: string }) {
  return (
    <div className="flex min-h-0 flex-1 flex-col items-center justify-center gap-4">
      <Music size={64} className="text-[var(--accent)]" />
      <div className="max-w-[90%] truncate text-[14px] font-medium">{name}</div>
      <audio data-testid="quicklook-audio" src={url} controls autoPlay className="w-[24rem] max-w-[90%]" />
    </div>
  );
}
