// The preview area of a grid tile: the file icon until a thumbnail has loaded.
import { Eye, Play } from "lucide-react";

import type { FileEntry } from "../../bridge/types";
import { FileIcon } from "../icons/FileIcon";
import { entryThumbnailUrl } from "./schemeOrigins";
import { useThumbnailLoad } from "./useThumbnailLoad";

const kBadgeColours: Record<string, string> = {
  video: "bg-[#5E5CE6]/85 text-white",
  pdf: "bg-[#FF453A]/85 text-white",
  image: "bg-black/70 text-[#E5E5EA]",
  audio: "bg-[#FF375F]/80 text-white",
};

function fitsWhole(entry: FileEntry): boolean {
  const extension = entry.extension.toLowerCase();
  return extension === "svg" || extension === "ico" || entry.category === "pdf" || entry.category === "document";
}

export function GridThumb({ entry, onPreviewClick }: { entry: FileEntry; onPreviewClick: () => void }) {
  const url = entryThumbnailUrl(entry);
  const { load, handleLoad, handleError } = useThumbnailLoad(url);
  const loaded = url !== null && load === "loaded";
  return (
    <div className="relative h-[98px] w-full overflow-hidden rounded-[7px] bg-[#0C0C0E] ring-1 ring-white/8">
      <button
        type="button"
        className="flex size-full items-center justify-center"
        title="Clic en la vista previa para abrir Quick Look y detalles"
        onClick={(event) => {
          event.stopPropagation();
          onPreviewClick();
        }}
        onDoubleClick={(event) => event.stopPropagation()}
      >
        {!loaded && <FileIcon category={entry.category} extension={entry.extension} name={entry.name} size={48} />}
        {url !== null && load !== "failed" && (
          <img
            src={url}
            alt=""
            loading="lazy"
            decoding="async"
            draggable={false}
            onLoad={handleLoad}
            onError={handleError}
            className={`absolute inset-0 size-full transition duration-200 group-hover:scale-[1.04] ${
              fitsWhole(entry) ? "object-contain p-[5.25px]" : "object-cover"
            } ${loaded ? "opacity-100" : "opacity-0"}`}
          />
        )}
        {loaded && entry.category === "video" && (
          <span className="absolute flex size-[28px] items-center justify-center rounded-full bg-black/60">
            <Play size={14} fill="white" color="white" />
          </span>
        )}
      </button>
      <Eye size={14} className="absolute top-1.5 right-1.5 hidden text-white/80 group-hover:block" />
      {!entry.is_dir && entry.extension !== "" && (
        <span
          className={`absolute right-1 bottom-1 rounded px-1 font-mono text-[9px] uppercase ${
            kBadgeColours[entry.category] ?? "bg-black/75 text-[#D1D1D6]"
          }`}
        >
          {entry.extension.slice(0, 5)}
        </span>
      )}
    </div>
  );
}
