// Dedicated tiles for media, archives, disc images, Android packages and programs.
import type { IconStyle } from "../../lib/fileIcons";

function Gradient({ id, stops, diagonal = true }: { id: string; stops: string[]; diagonal?: boolean }) {
  return (
    <linearGradient id={id} x1="0" y1="0" x2={diagonal ? "1" : "0"} y2="1">
      {stops.map((color, index) => (
        <stop key={index} offset={index / Math.max(1, stops.length - 1)} stopColor={color} />
      ))}
    </linearGradient>
  );
}

function label(text: string, y: number, size: number) {
  return (
    <text x="32" y={y} textAnchor="middle" fill="#FFFFFF" fontWeight="800" fontSize={size} fontFamily="Segoe UI, system-ui, sans-serif">
      {text}
    </text>
  );
}

export function CardDrawing({ style, uid }: { style: IconStyle; uid: string }) {
  const fill = `url(#${uid}-card)`;
  switch (style.cardMode) {
    case "audio":
    case "video":
      return (
        <>
          <defs>
            <Gradient id={`${uid}-card`} stops={[style.topColor, style.bottomColor]} />
          </defs>
          <rect x="6" y="6" width="52" height="52" rx="14" fill={fill} />
          <rect x="7" y="7" width="50" height="50" rx="13" fill="none" stroke="#FFFFFF" strokeOpacity="0.24" />
          {style.cardMode === "video" ? (
            <path d="M26 21v22l18-11z" fill="#FFFFFF" />
          ) : (
            <g fill="#FFFFFF">
              <path d="M27 41V21l15-3v20" fill="none" stroke="#FFFFFF" strokeWidth="3.2" strokeLinejoin="round" />
              <circle cx="24" cy="41" r="4.5" />
              <circle cx="39" cy="38" r="4.5" />
            </g>
          )}
        </>
      );
    case "image":
      return (
        <>
          <defs>
            <Gradient id={`${uid}-card`} stops={["#5EE7DF", "#38BDF8", "#0284C7"]} />
          </defs>
          <rect x="6" y="6" width="52" height="52" rx="12" fill="#F4F4F6" />
          <rect x="11" y="11" width="42" height="42" rx="8" fill={fill} />
          <circle cx="40" cy="22" r="5" fill="#FEF08A" />
          <path d="M11 47l13-15 9 10 6-6 14 14v1a8 8 0 0 1-8 2H19a8 8 0 0 1-8-6z" fill="#0C2D57" opacity="0.62" />
        </>
      );
    case "archive":
      return (
        <>
          <defs>
            <Gradient id={`${uid}-card`} stops={[style.topColor, style.bottomColor]} />
          </defs>
          <rect x="12" y="4" width="40" height="56" rx="12" fill={fill} stroke="#FFFFFF" strokeOpacity="0.25" />
          <rect x="28" y="4" width="8" height="30" fill="#000000" opacity="0.22" />
          <path d="M29 8h3M32 12h3M29 16h3M32 20h3M29 24h3" stroke="#FFFFFF" strokeWidth="2" />
          <rect x="28.5" y="28" width="7" height="9" rx="2" fill="#FFFFFF" />
          <rect x="16" y="42" width="32" height="13" rx="4" fill="#000000" opacity="0.34" />
          {label(style.label, 52, 10)}
        </>
      );
    case "disc":
      return (
        <>
          <defs>
            <Gradient id={`${uid}-card`} stops={["#E2E8F0", "#94A3B8", "#475569"]} />
          </defs>
          <circle cx="32" cy="32" r="27" fill={fill} />
          <path d="M14 22a22 22 0 0 1 18-13" fill="none" stroke="#FFFFFF" strokeOpacity="0.55" strokeWidth="3" strokeLinecap="round" />
          <circle cx="32" cy="32" r="9" fill="#1E293B" stroke="#CBD5E1" strokeWidth="2" />
          <circle cx="32" cy="32" r="3" fill="#0F172A" />
        </>
      );
    case "android":
      return (
        <>
          <defs>
            <Gradient id={`${uid}-card`} stops={["#4ADE80", "#16A34A"]} />
          </defs>
          <rect x="6" y="6" width="52" height="52" rx="14" fill={fill} />
          <path d="M22 16l4 6M42 16l-4 6" stroke="#FFFFFF" strokeWidth="2.4" strokeLinecap="round" />
          <path d="M18 34a14 12 0 0 1 28 0z" fill="#FFFFFF" />
          <circle cx="26" cy="28" r="1.8" fill="#16A34A" />
          <circle cx="38" cy="28" r="1.8" fill="#16A34A" />
          {label(style.label, 50, 9.5)}
        </>
      );
    default:
      return (
        <>
          <defs>
            <Gradient id={`${uid}-card`} stops={["#2A2A32", "#121217"]} />
          </defs>
          <rect x="6" y="6" width="52" height="52" rx="12" fill={fill} stroke="#4B4B57" />
          <path d="M18 24l9 8-9 8" fill="none" stroke={style.topColor} strokeWidth="3.5" strokeLinecap="round" strokeLinejoin="round" />
          <path d="M31 42h14" stroke="#F4F4F6" strokeWidth="3.5" strokeLinecap="round" />
        </>
      );
  }
}
