// How sizes, speeds, durations and dates are written everywhere in the window.

const kUnits = ["B", "KB", "MB", "GB", "TB", "PB"];
const kDash = "—";

function isMissing(value: number | null | undefined): value is null | undefined {
  return value === null || value === undefined || !Number.isFinite(value) || value <= 0;
}

/** 1536 -> "1.5 KB"; 0, negative or not finite -> "0 B". */
export function formatBytes(size: number, decimals = 1): string {
  if (!Number.isFinite(size) || size <= 0) return "0 B";
  const unit = Math.max(0, Math.min(Math.floor(Math.log(size) / Math.log(1024)), kUnits.length - 1));
  const value = size / 1024 ** unit;
  return `${value.toFixed(unit === 0 ? 0 : decimals)} ${kUnits[unit]}`;
}

/** 10000 -> "10.000": a whole count grouped in threes with ".", as Spanish writes it, from four digits on. */
export function formatCount(count: number): string {
  return Math.trunc(count).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ".");
}

/** (1, "archivo", "archivos") -> "1 archivo"; (10000, ...) -> "10.000 archivos". */
export function formatCounted(count: number, singular: string, plural: string): string {
  return `${formatCount(count)} ${count === 1 ? singular : plural}`;
}

/** Bytes per second: "2.0 MB/s"; missing, 0 or negative -> "—". */
export function formatSpeed(bytesPerSecond: number | null | undefined): string {
  if (isMissing(bytesPerSecond)) return kDash;
  return `${formatBytes(bytesPerSecond, 1)}/s`;
}

/** Seconds left: "45s", "1m 1s", "1h 2m". */
export function formatRemaining(seconds: number | null | undefined): string {
  if (isMissing(seconds)) return kDash;
  if (seconds < 60) return `${Math.ceil(seconds)}s`;
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m ${Math.floor(seconds % 60)}s`;
  return `${Math.floor(seconds / 3600)}h ${Math.floor((seconds % 3600) / 60)}m`;
}

// Made when first needed, as the collator of sort.ts is.
let dateFormat: Intl.DateTimeFormat | null = null;

/** Unix milliseconds as a local date and time in the es-PE style. */
export function formatDate(ms: number | null | undefined): string {
  if (isMissing(ms)) return kDash;
  dateFormat ??= new Intl.DateTimeFormat("es-PE", {
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
  });
  return dateFormat.format(new Date(ms));
}

/** "Ahora", "Hace 5 min", "Hace 3 h", "Ayer", "Hace 4 días", else the date. */
export function formatRelativeTime(ms: number | null | undefined, now = Date.now()): string {
  if (isMissing(ms)) return kDash;
  const elapsed = now - ms;
  if (elapsed < 60_000) return "Ahora";
  const minutes = Math.floor(elapsed / 60_000);
  if (minutes < 60) return `Hace ${minutes} min`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `Hace ${hours} h`;
  const days = Math.floor(hours / 24);
  if (days === 1) return "Ayer";
  if (days < 7) return `Hace ${days} días`;
  return formatDate(ms);
}

/** Microseconds: "999 µs", "1.5 ms", "2.35 s". */
export function formatElapsed(micros: number): string {
  if (micros < 1000) return `${micros} µs`;
  if (micros < 1_000_000) return `${(micros / 1000).toFixed(1)} ms`;
  return `${(micros / 1_000_000).toFixed(2)} s`;
}
