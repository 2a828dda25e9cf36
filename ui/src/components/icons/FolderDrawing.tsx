// A folder in a 64 × 64 box: back with a tab, front panel, emblem in white.
import type { FolderEmblem, FolderStyle } from "../../lib/fileIcons";

const kEmblemStroke = {
  fill: "none",
  stroke: "#FFFFFF",
  strokeWidth: 3,
  strokeLinecap: "round" as const,
  strokeLinejoin: "round" as const,
};

function Emblem({ emblem }: { emblem: FolderEmblem }) {
  switch (emblem) {
    case "downloads":
      return <path {...kEmblemStroke} d="M32 32v12m-5-5 5 5 5-5M24 48h16" />;
    case "documents":
      return <path {...kEmblemStroke} d="M24 34h16M24 40h16M24 46h9" />;
    case "pictures":
      return (
        <g>
          <circle cx="38" cy="35" r="3" fill="#FFFFFF" />
          <path fill="#FFFFFF" d="M22 49l7-9 5 6 4-4 6 7z" />
        </g>
      );
    case "videos":
      return <path fill="#FFFFFF" d="M28 33v14l12-7z" />;
    case "music":
      return (
        <g>
          <path {...kEmblemStroke} d="M29 46V33l11-2v13" />
          <circle cx="27" cy="46" r="3" fill="#FFFFFF" />
          <circle cx="38" cy="44" r="3" fill="#FFFFFF" />
        </g>
      );
    case "desktop":
      return <path {...kEmblemStroke} d="M22 32h20v12H22zM32 44v4m-5 0h10" />;
    case "code":
      return <path {...kEmblemStroke} d="M26 34l-5 6 5 6M38 34l5 6-5 6M34 32l-4 16" />;
    case "build":
      return <path {...kEmblemStroke} d="M32 31l10 5v10l-10 5-10-5V36zM22 36l10 5 10-5M32 41v10" />;
    default:
      return null;
  }
}

export function FolderDrawing({ style, uid }: { style: FolderStyle; uid: string }) {
  return (
    <>
      <defs>
        <linearGradient id={`${uid}-back`} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor={style.backTop} />
          <stop offset="1" stopColor={style.backBottom} />
        </linearGradient>
        <linearGradient id={`${uid}-front`} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor={style.frontTop} />
          <stop offset="1" stopColor={style.frontBottom} />
        </linearGradient>
      </defs>
      <path fill={`url(#${uid}-back)`} d="M6 14a4 4 0 0 1 4-4h14l6 6h24a4 4 0 0 1 4 4v30H6z" />
      <rect x="10" y="19" width="44" height="2" rx="1" fill="#FFFFFF" opacity="0.22" />
      <rect x="4" y="23" width="56" height="33" rx="7" fill={`url(#${uid}-front)`} />
      <path d="M11 24h42" stroke="#FFFFFF" strokeOpacity="0.52" strokeWidth="1.2" />
      <path d="M8 51h48" stroke={style.crease} strokeOpacity="0.35" strokeWidth="1.2" />
      <g opacity="0.78">
        <Emblem emblem={style.emblem} />
      </g>
    </>
  );
}
