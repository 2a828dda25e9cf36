// A document page in a 64 × 64 box: folded corner, glyph above, label band below.
import type { Glyph, IconStyle } from "../../lib/fileIcons";

function line(stroke: string, d: string) {
  return <path d={d} fill="none" stroke={stroke} strokeWidth="2.4" strokeLinecap="round" strokeLinejoin="round" />;
}

function GlyphDrawing({ glyph }: { glyph: Glyph }) {
  switch (glyph) {
    case "code":
      return line("#1E293B", "M26 16l-5 5 5 5M38 16l5 5-5 5M34 14l-4 14");
    case "braces":
      return line("#92400E", "M28 13c-3 0-4 1-4 4v2c0 2-1 3-3 3 2 0 3 1 3 3v2c0 3 1 4 4 4M36 13c3 0 4 1 4 4v2c0 2 1 3 3 3-2 0-3 1-3 3v2c0 3-1 4-4 4");
    case "terminal":
      return line("#0F172A", "M22 16l6 5-6 5M31 27h10");
    case "db":
      return (
        <g>
          <path d="M23 15v13c0 2 4 4 9 4s9-2 9-4V15" fill="none" stroke="#312E81" strokeWidth="2" />
          <ellipse cx="32" cy="15" rx="9" ry="3.5" fill="#E0E7FF" stroke="#312E81" strokeWidth="2" />
        </g>
      );
    case "table":
      return (
        <g>
          <rect x="21" y="13" width="22" height="17" rx="1.5" fill="#DCFCE7" stroke="#166534" strokeWidth="2" />
          {line("#166534", "M21 19h22M21 24.5h22M28.5 13v17M36 13v17")}
        </g>
      );
    case "slides":
      return (
        <g>
          <rect x="20" y="13" width="24" height="17" rx="2" fill="#FFEDD5" stroke="#9A3412" strokeWidth="2" />
          {line("#9A3412", "M24 26l5-5 4 3 6-7")}
        </g>
      );
    case "markdown":
      return line("#0369A1", "M19 28V16l5 6 5-6v12M38 16v12m-4-4 4 4 4-4");
    case "vector":
      return (
        <g>
          {line("#7C2D12", "M20 28c4-12 20-12 24 0")}
          <circle cx="20" cy="28" r="2.6" fill="#FDBA74" stroke="#7C2D12" strokeWidth="1.5" />
          <circle cx="44" cy="28" r="2.6" fill="#FDBA74" stroke="#7C2D12" strokeWidth="1.5" />
          <rect x="29.5" y="13.5" width="5" height="5" fill="#FDBA74" stroke="#7C2D12" strokeWidth="1.5" />
        </g>
      );
    case "cube3d":
      return (
        <path d="M32 12l10 5v11l-10 5-10-5V17zM22 17l10 5 10-5M32 22v11" fill="#E0F2FE" stroke="#0369A1" strokeWidth="2" strokeLinejoin="round" />
      );
    case "font":
      return (
        <text x="32" y="29" textAnchor="middle" fontFamily="Georgia, serif" fontWeight="800" fontSize="16" fill="#6B21A8">
          Aa
        </text>
      );
    case "key":
      return (
        <g>
          <circle cx="25" cy="21" r="5" fill="#D1FAE5" stroke="#065F46" strokeWidth="2" />
          {line("#065F46", "M30 21h14M39 21v4M43 21v3")}
        </g>
      );
    case "gear":
      return (
        <g>
          {line("#4B5563", "M32 12v5M32 26v5M22.5 21.5h5M36.5 21.5h5M25.3 14.8l3.5 3.5M35.2 24.7l3.5 3.5M38.7 14.8l-3.5 3.5M28.8 24.7l-3.5 3.5")}
          <circle cx="32" cy="21.5" r="4.5" fill="#E2E8F0" stroke="#4B5563" strokeWidth="2" />
        </g>
      );
    case "pdf":
      return <path d="M21 27c6-2 10-8 11-14 1 6 5 12 11 14-8-1-14-1-22 0z" fill="#FEE2E2" stroke="#DC2626" strokeWidth="2" strokeLinejoin="round" />;
    case "word":
      return line("#1D4ED8", "M21 15h22M21 21h16M21 27h20");
    default:
      return line("#94A3B8", "M21 15h22M21 21h22M21 27h14");
  }
}

export function SheetDrawing({ style, uid }: { style: IconStyle; uid: string }) {
  const long = style.label.length > 3;
  return (
    <>
      <defs>
        <linearGradient id={`${uid}-page`} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#FFFFFF" />
          <stop offset="1" stopColor="#E4E6EC" />
        </linearGradient>
        <linearGradient id={`${uid}-band`} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor={style.topColor} />
          <stop offset="1" stopColor={style.bottomColor} />
        </linearGradient>
      </defs>
      {/* The outline keeps the white page apart from a white list (light theme). */}
      <path
        d="M14 6a3 3 0 0 1 3-3h23l12 12v43a3 3 0 0 1-3 3H17a3 3 0 0 1-3-3z"
        fill={`url(#${uid}-page)`}
        stroke="#64748B"
        strokeOpacity="0.55"
        strokeWidth="1.5"
        strokeLinejoin="round"
        data-testid="sheet-page"
      />
      <path d="M40 3v9a3 3 0 0 0 3 3h9z" fill="#CBD0DA" />
      <GlyphDrawing glyph={style.glyph} />
      {style.label !== "" && (
        <g>
          <rect x="8" y="38" width="48" height="16" rx="4.5" fill={`url(#${uid}-band)`} />
          <text
            x="32"
            y={long ? 49.2 : 49.8}
            textAnchor="middle"
            fill="#FFFFFF"
            fontWeight="800"
            fontSize={long ? 9 : 10.5}
            fontFamily="Segoe UI, system-ui, sans-serif"
          >
            {style.label}
          </text>
        </g>
      )}
    </>
  );
}
