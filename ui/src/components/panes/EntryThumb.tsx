// A small square thumbnail of an entry, tinted by its extension until an image loads.
import { Play } from "lucide-react";

import type { FileEntry } from "../../bridge/types";
import { FileIconImage } from "../icons/FileIconImage";
import { entryThumbnailUrl } from "./schemeOrigins";
import { useThumbnailLoad } from "./useThumbnailLoad";

const kTints: Array<[string[], string]> = [
  [["xls", "xlsx", "csv"], "#7FA894"],
  [["doc", "docx", "md", "txt"], "#8FA7C4"],
  [["pdf"], "#C79A95"],
  [["exe", "msi"], "#A9A3C2"],
  [["apk", "zip", "rar", "7z"], "#C9B089"],
];

function tintOf(extension: string): string {
  const bare = extension.toLowerCase().replace(/^\./, "");
  return kTints.find(([list]) => list.includes(bare))?.[1] ?? "#9A9DA7";
}

interface EntryThumbProps {
  entry: FileEntry;
  size?: number;
  onIconClick: () => void;
}

export function EntryThumb({ entry, size = 40, onIconClick }: EntryThumbProps) {
  const url = entryThumbnailUrl(entry);
  const { load, handleLoad, handleError } = useThumbnailLoad(url);
  const loaded = url !== null && load === "loaded";
  const tint = tintOf(entry.extension);
  const label = entry.extension.replace(/^\./, "").slice(0, 4).toUpperCase() || "—";
  return (
    <button
      type="button"
      title="Clic en el ícono para vista previa y detalles"
      className="relative flex shrink-0 items-center justify-center overflow-hidden rounded-[7px]"
      style={{ width: size, height: size, background: entry.is_dir ? "transparent" : `${tint}1f` }}
      onClick={(event) => {
        event.stopPropagation();
        onIconClick();
      }}
      onDoubleClick={(event) => event.stopPropagation()}
    >
      {!loaded &&
        (entry.is_dir ? (
          <FileIconImage category="folder" name={entry.name} size={size} />
        ) : (
          <span className="font-semibold" style={{ color: tint, fontSize: 0.27 * size }}>
            {label}
          </span>
        ))}
      {url !== null && load !== "failed" && (
        <img
          src={url}
          alt=""
          loading="lazy"
          decoding="async"
          draggable={false}
          onLoad={handleLoad}
          onError={handleError}
          className={`absolute inset-0 size-full object-cover transition-opacity duration-150 ${
            loaded ? "opacity-100" : "opacity-0"
          }`}
        />
      )}
      {loaded && entry.category === "video" && (
        <span className="absolute flex size-[17.5px] items-center justify-center rounded-full bg-black/60">
          <Play size={9} fill="white" color="white" />
        </span>
      )}
    </button>
  );
}
