// Two small brand drawings: the cloud providers' marks and the phone glyph.
import { useId } from "react";

export function ProviderMark({ provider, size = 20 }: { provider: "gdrive" | "onedrive"; size?: number }) {
  if (provider === "onedrive") {
    return (
      <svg width={size} height={size} viewBox="0 0 64 64" aria-hidden="true">
        <path d="M26 22a14 14 0 0 1 24 6 10 10 0 0 1 1 20H22z" fill="#0364B8" />
        <path d="M14 30a12 12 0 0 1 22-6l-6 24H14a9 9 0 0 1 0-18z" fill="#0078D4" />
        <path d="M30 48l6-24a12 12 0 0 1 14 4l-8 20z" fill="#1490DF" />
        <path d="M42 48l8-20a10 10 0 0 1 1 20z" fill="#28A8EA" />
      </svg>
    );
  }
  return (
    <svg width={size} height={size} viewBox="0 0 64 64" aria-hidden="true">
      <path d="M22 8h20l18 32H40z" fill="#FFBA00" />
      <path d="M22 8L4 40l10 16 18-32z" fill="#00AC47" />
      <path d="M14 56h36l10-16H24z" fill="#2684FC" />
      <path d="M14 56l10-16H4z" fill="#0066DA" />
      <path d="M50 56l10-16H40z" fill="#EA4335" />
      <path d="M22 8l10 16 4-8z" fill="#00832D" />
    </svg>
  );
}

export function PhoneGlyph({ connected = false, size = 20 }: { connected?: boolean; size?: number }) {
  const uid = "ph" + useId().replace(/[^a-zA-Z0-9_-]/g, "");
  const dot = connected ? "#30D158" : "#FF453A";
  return (
    <svg width={size} height={size} viewBox="0 0 64 64" aria-hidden="true">
      <defs>
        <linearGradient id={uid} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#3A3A3C" />
          <stop offset="1" stopColor="#141416" />
        </linearGradient>
      </defs>
      <rect x="17" y="4" width="30" height="56" rx="7" fill={`url(#${uid})`} stroke="#636366" strokeWidth="1.5" />
      <rect x="20" y="9" width="24" height="44" rx="3" fill="#000000" />
      <rect x="28" y="9" width="8" height="3" rx="1.5" fill="#1C1C1E" />
      <circle cx="32" cy="31" r="7" fill={dot} opacity="0.22" />
      <circle cx="32" cy="31" r="3.5" fill={dot} />
      <rect x="27" y="55.5" width="10" height="1.8" rx="0.9" fill="#636366" />
    </svg>
  );
}
