// "Acceso a esta PC desde el móvil": what the paired phone may do on this PC.
// Every control sends the whole current settings with one change.
import { FolderPlus, X } from "lucide-react";

import { api } from "../../bridge/api";
import type { PcShareConfig } from "../../bridge/types";
import { useAppStore } from "../../store";
import { ModeSwitch, kSecondaryButton } from "./ConnectForm";
import { SwitchRow } from "./Switch";

interface PcShareLog {
  timestamp_ms: number;
  action: string;
  detail: string;
}

export function PcAccessSection() {
  const status = useAppStore((s) => s.pcShareStatus);
  const store = useAppStore.getState;
  const config = status.config;
  const change = (patch: Partial<PcShareConfig>) =>
    void store().updatePcShareConfig({ ...store().pcShareStatus.config, ...patch });

  const chooseFolder = async () => {
    try {
      const picked = await api.pickFolder();
      if (picked === null) return;
      const now = store().pcShareStatus.config;
      if (now.allowed_folders.some((folder) => folder.toLowerCase() === picked.toLowerCase())) return;
      change({ allowed_folders: [...now.allowed_folders, picked], scope_mode: "custom_folders" });
    } catch (e) {
      store().pushToast(String(e), "error");
    }
  };

  const logs = (status.recent_logs as PcShareLog[]).slice(0, 4);
  return (
    <section className="space-y-2 rounded-[12px] border border-[var(--border-subtle)] p-3" data-testid="pc-access">
      <SwitchRow
        testId="pc-access-enabled"
        title="Acceso a esta PC desde el móvil"
        explanation={`TLS efímero cifrado · ${status.running ? `Activo en :${status.port}` : "Listo al conectar"}`}
        checked={config.enabled}
        onChange={(enabled) => change({ enabled })}
      />
      <div className="text-right text-[11px] text-[var(--text-muted)]">{config.enabled ? "Activo" : "Off"}</div>
      {config.enabled && (
        <>
          <ModeSwitch
            value={config.write_enabled ? "write" : "read"}
            options={[
              ["read", "Solo lectura"],
              ["write", "Lectura + subida"],
            ]}
            onChange={(mode) => change({ write_enabled: mode === "write" })}
          />
          <ModeSwitch
            value={config.scope_mode}
            options={[
              ["user_and_drives", "Discos y carpetas"],
              ["custom_folders", "Solo carpetas elegidas"],
            ]}
            onChange={(scope_mode) => change({ scope_mode })}
          />
          {config.scope_mode === "custom_folders" && (
            <div className="space-y-1.5">
              <div className="flex items-center justify-between text-[12px]">
                <span>Carpetas autorizadas ({config.allowed_folders.length})</span>
                <button type="button" className={kSecondaryButton} onClick={() => void chooseFolder()}>
                  <FolderPlus size={13} />
                  Elegir carpeta
                </button>
              </div>
              {config.allowed_folders.length === 0 ? (
                <p className="text-[12px] text-[var(--text-muted)]">Elige al menos una carpeta que el teléfono podrá ver.</p>
              ) : (
                <div className="flex flex-wrap gap-1.5" data-testid="pc-access-folders">
                  {config.allowed_folders.map((folder) => (
                    <span
                      key={folder}
                      className="flex items-center gap-1 rounded-full bg-[var(--surface-hover)] px-2 py-0.5 text-[11px]"
                    >
                      {folder}
                      <button
                        type="button"
                        aria-label={`Quitar ${folder}`}
                        onClick={() => change({ allowed_folders: config.allowed_folders.filter((f) => f !== folder) })}
                      >
                        <X size={11} />
                      </button>
                    </span>
                  ))}
                </div>
              )}
            </div>
          )}
          <label className="flex items-center gap-2 text-[12px]">
            <input
              type="checkbox"
              className="check-field"
              checked={config.include_cloud}
              onChange={(e) => change({ include_cloud: e.target.checked })}
            />
            Incluir OneDrive / Google Drive de Olvane (RAM)
          </label>
          {status.running && status.cert_sha256 && (
            <div className="text-[11px] text-[var(--text-muted)]">
              TLS pineado SHA-256 <code>{status.cert_sha256.slice(0, 14)}…</code>
            </div>
          )}
          {logs.length > 0 && (
            <ul className="space-y-0.5 text-[11px] text-[var(--text-muted)]">
              {logs.map((log, index) => (
                <li key={`${log.timestamp_ms}-${index}`} className="truncate">
                  {log.action}: {log.detail}
                </li>
              ))}
            </ul>
          )}
        </>
      )}
    </section>
  );
}
