import { describe, expect, it } from "vitest";

import type { CloudAccountStatus, DriveInfo } from "../../bridge/types";
import { cloudView, driveView, isDriveActive } from "./sidebarRules";

const drive = (over: Partial<DriveInfo>): DriveInfo => ({
  path: "C:\\",
  label: "",
  fs_type: "ext4",
  drive_type: "fixed",
  total_bytes: 1000,
  free_bytes: 400,
  used_bytes: 600,
  ...over,
});

describe("driveView", () => {
  it.each([
    { over: {}, name: "Disco (C:)", right: "60%", usable: true },
    { over: { label: "Datos", path: "D:\\" }, name: "Datos (D:)", right: "60%", usable: true },
    { over: { total_bytes: 0 }, name: "Disco (C:)", right: "—", usable: false },
    { over: { fs_type: "  " }, name: "Disco (C:)", right: "—", usable: false },
    { over: { used_bytes: 955 }, name: "Disco (C:)", right: "96%", usable: true },
    { over: { used_bytes: 5000 }, name: "Disco (C:)", right: "100%", usable: true },
  ])("$over", ({ over, name, right, usable }) => {
    const view = driveView(drive(over));
    expect(view).toMatchObject({ name, right, usable });
    if (!usable) expect(view.title).toBe("Sin formato / No accesible");
  });
});

describe("isDriveActive", () => {
  const quick = ["C:\\Users\\me\\Documents\\"];
  it.each([
    ["C:\\Users\\me\\Documents", false],
    ["c:\\temp", true],
    ["D:\\temp", false],
    ["olvane://home", false],
    ["C:\\Users\\me\\Documents\\sub", true],
  ])("%s", (location, active) => {
    expect(isDriveActive(drive({}), location, quick)).toBe(active);
  });
});

describe("cloudView", () => {
  const account = (over: Partial<CloudAccountStatus>): CloudAccountStatus => ({
    provider: "gdrive",
    connected: true,
    email: "a@b.c",
    display_name: null,
    used_bytes: 512,
    total_bytes: 1024,
    zero_trace: false,
    client_id_saved: null,
    redirect_uri: "",
    can_refresh: false,
    token_expired: false,
    ...over,
  });
  it.each([
    { over: { connected: false }, right: "Conectar", opensRoot: false, title: "Conectar Google Drive directamente sin descargar nada en local" },
    { over: { token_expired: true }, right: "Reconectar", opensRoot: false, title: "Google Drive (a@b.c) · 512 B de 1.0 KB · sesión cifrada" },
    { over: { email: null, total_bytes: 0, zero_trace: true }, right: "", opensRoot: true, title: "Google Drive (Conectado) · sesión solo en memoria" },
    { over: {}, right: "50%", opensRoot: true, title: "Google Drive (a@b.c) · 512 B de 1.0 KB · sesión cifrada" },
  ])("$over", ({ over, right, opensRoot, title }) => {
    expect(cloudView(account(over))).toMatchObject({ right, opensRoot, title });
  });
});
