// What the sidebar shows for drives, cloud accounts and the phone, and which
// entry is the active one.
import type { CloudAccountStatus, DriveInfo, MirtalStatus } from "../../bridge/types";
import { formatBytes } from "../../lib/format";
import { isVirtualPath, pathKey } from "../../lib/paths";

/** min(100, round(used / total × 100)), 0 without a total. */
export function usagePercent(used: number, total: number): number {
  return total > 0 ? Math.min(100, Math.round((used / total) * 100)) : 0;
}

export const kFullPercent = 95;

export interface DriveView {
  name: string;
  usable: boolean;
  percent: number;
  right: string;
  title: string;
}

export function driveView(drive: DriveInfo): DriveView {
  const letter = drive.path.replace(/\\+$/, "");
  const usable = drive.total_bytes > 0 && drive.fs_type.trim() !== "";
  const percent = usable ? usagePercent(drive.used_bytes, drive.total_bytes) : 0;
  return {
    name: drive.label.trim() !== "" ? `${drive.label} (${letter})` : `Disco (${letter})`,
    usable,
    percent,
    right: usable ? `${percent}%` : "—",
    title: usable
      ? `${formatBytes(drive.free_bytes)} libres de ${formatBytes(drive.total_bytes)} · ${drive.fs_type}`
      : "Sin formato / No accesible",
  };
}

/** A drive is active for a local location under it that is not a quick-access entry's own path. */
export function isDriveActive(drive: DriveInfo, location: string, quickAccessPaths: string[]): boolean {
  if (isVirtualPath(location)) return false;
  if (quickAccessPaths.some((path) => pathKey(path) === pathKey(location))) return false;
  return location.toUpperCase().startsWith(drive.path.toUpperCase());
}

export const cloudName = (provider: CloudAccountStatus["provider"]) =>
  provider === "gdrive" ? "Google Drive" : "OneDrive";

export interface CloudView {
  name: string;
  root: string;
  percent: number;
  right: string;
  warn: boolean;
  title: string;
  /** Navigates to the root on click; otherwise the click opens the provider's panel. */
  opensRoot: boolean;
}

export function cloudView(account: CloudAccountStatus): CloudView {
  const name = cloudName(account.provider);
  const percent = usagePercent(account.used_bytes, account.total_bytes);
  const base = { name, root: `${account.provider}://root`, percent };
  if (!account.connected) {
    return {
      ...base,
      right: "Conectar",
      warn: false,
      title: `Conectar ${name} directamente sin descargar nada en local`,
      opensRoot: false,
    };
  }
  let title = `${name} (${account.email || "Conectado"})`;
  if (account.total_bytes > 0)
    title += ` · ${formatBytes(account.used_bytes)} de ${formatBytes(account.total_bytes)}`;
  title += account.zero_trace ? " · sesión solo en memoria" : " · sesión cifrada";
  const expired = account.token_expired;
  return {
    ...base,
    right: expired ? "Reconectar" : account.total_bytes > 0 ? `${percent}%` : "",
    warn: expired,
    title,
    opensRoot: !expired,
  };
}

export function phoneView(status: MirtalStatus): { name: string; right: string; title: string; percent: number } {
  if (status.connected) {
    return {
      name: status.device || "Móvil",
      right: "",
      title: `Móvil ${status.device ?? ""} (${formatBytes(status.free_bytes)} libres de ${formatBytes(status.total_bytes)}) · ${status.transport}`,
      percent: usagePercent(status.used_bytes, status.total_bytes),
    };
  }
  const seen = status.usb_devices.length + status.wireless_devices.length;
  return {
    name: "Móvil",
    right: seen > 0 ? `${seen} listo(s)` : "Conectar",
    title: "Conectar tu teléfono con Mirtal Companion mediante código PIN",
    percent: 0,
  };
}
