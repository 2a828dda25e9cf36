// "Conector Antigravity MCP": the local MCP server's state and switches, the
// client configuration to copy, the registration with the outside client, the
// tools it offers and the calls it has answered, all following the live status.
import { Check, Copy, LoaderCircle, Plug, RefreshCw, Unplug } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useShallow } from "zustand/react/shallow";

import { copyText } from "../../lib/clipboard";
import { useAppStore, type AppState } from "../../store";
import { ModalCard } from "../panels/ModalCard";
import { AntigravityLogo } from "./AntigravityLogo";
import { currentMcpConfig, currentMcpEndpoint, mcpClientConfigText } from "./mcpClientConfig";
import { SwitchRow } from "./Switch";

const kCopiedMs = 1600;
const kDefaultConfigPath = "~/.gemini/config/mcp_config.json";
const kToolCount = 14;

const kTools: Array<[string, string]> = [
  ["olvane_get_app_context", "Panel activo, rutas y selección actual"],
  ["olvane_open_in_app", "Abrir carpeta o resaltar archivo en Olvane"],
  ["olvane_system_info", "Discos locales, espacio y accesos rápidos"],
  ["olvane_list_dir", "Listado Win32 rápido de cualquier directorio"],
  ["olvane_search", "Búsqueda instantánea en RerudivIzive"],
  ["olvane_find_duplicates", "Detección de duplicados BLAKE3"],
  ["olvane_disk_usage", "Analizador de espacio en disco"],
  ["olvane_file_hashes", "Cálculo de firmas BLAKE3 y SHA-256"],
  ["olvane_preview_file", "Lectura segura (texto/código/ZIP/nube)"],
  ["olvane_group_into_folder", "Agrupar archivos en nueva carpeta"],
  ["olvane_bulk_rename_preview", "Vista previa de renombrado masivo"],
  ["olvane_bulk_rename_execute", "Ejecución reversible de renombrado"],
  ["olvane_trash_files", "Enviar archivos a la Papelera de reciclaje"],
  ["olvane_cloud_and_mobile", "Consultar Google Drive, OneDrive y Móvil"],
];

type McpSwitch = "enabled" | "allow_write" | "allow_cloud_mobile";

const kSwitches: Array<{ field: McpSwitch; title: (port: number) => string; explanation: string; testId: string }> = [
  {
    field: "enabled",
    title: (port) => `Servidor MCP local activo (127.0.0.1:${port})`,
    explanation: "Solo en esta PC, con Olvane abierto y exigiendo clave. No compartas el JSON copiado.",
    testId: "mcp-switch-enabled",
  },
  {
    field: "allow_write",
    title: () => "Permitir organización y escritura segura",
    explanation: "Habilita agrupar en carpetas, renombrado masivo y envío a Papelera (nunca borrado permanente)",
    testId: "mcp-switch-write",
  },
  {
    field: "allow_cloud_mobile",
    title: () => "Exponer Google Drive, OneDrive y Móvil Mirtal",
    explanation: "Permite a Antigravity listar o previsualizar tus sesiones conectadas en RAM",
    testId: "mcp-switch-cloud",
  },
];

interface McpCall {
  timestamp_ms: number;
  tool: string;
  detail: string;
  elapsed_ms: number;
  ok: boolean;
}

const kButton =
  "btn-tactile flex items-center gap-1.5 rounded-[8px] border border-[var(--border-strong)] px-3 py-1.5 text-[12px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] disabled:opacity-50";
const kPrimaryButton =
  "btn-tactile flex items-center gap-1.5 rounded-[8px] bg-[var(--accent)] px-3 py-1.5 text-[12px] font-medium text-white hover:opacity-90 disabled:opacity-50";

// Sections and the registration card are positioned, so that each paints as a
// layer of its own: a new call repaints its list and reuses what the rest drew.
function Section({ title, badge, children }: { title: string; badge?: string; children: React.ReactNode }) {
  return (
    <section className="relative space-y-2">
      <h3 className="flex items-center gap-2 text-[12px] font-semibold tracking-wide text-[var(--text-secondary)] uppercase">
        {title}
        {badge && (
          <span className="rounded-full bg-[var(--accent-soft)] px-2 py-0.5 text-[11px] text-[var(--accent)] normal-case">
            {badge}
          </span>
        )}
      </h3>
      {children}
    </section>
  );
}

const kNoCalls: McpCall[] = [];

// The calls answered, newest first; each status event redraws this list alone.
// Rows are kept by place and each one lays out on its own, so a new call
// rewrites their texts without laying out the dialog around them.
function RecentCalls() {
  const calls = useAppStore((s) => (s.mcpStatus?.recent_logs as McpCall[] | undefined) ?? kNoCalls);
  if (calls.length === 0) {
    return <p className="text-[12px] text-[var(--text-muted)]">Aún no se han recibido llamadas MCP en esta sesión.</p>;
  }
  return (
    <ul className="space-y-1" data-testid="mcp-calls">
      {calls.map((call, index) => (
        <li key={index} className="flex h-[18px] items-center gap-2 text-[12px] [contain:strict]">
          <span className={`size-[7px] shrink-0 rounded-full ${call.ok ? "bg-emerald-500" : "bg-[var(--danger)]"}`} />
          <code className="shrink-0">{call.tool}</code>
          <span className="min-w-0 flex-1 truncate text-[var(--text-muted)]" title={call.detail}>
            {call.detail}
          </span>
          <span className="shrink-0 tabular-nums text-[var(--text-muted)]">{call.elapsed_ms} ms</span>
        </li>
      ))}
    </ul>
  );
}

// What the dialog shows of the status besides the calls, as plain values: a
// status event that only adds a call leaves them equal and the dialog as drawn.
function selectShown(s: AppState) {
  const status = s.mcpStatus;
  const config = currentMcpConfig(status);
  return {
    running: status?.running ?? false,
    registered: status?.registered_in_antigravity ?? false,
    endpoint: currentMcpEndpoint(status),
    configFile: status?.config_file_path || kDefaultConfigPath,
    toolCount: status?.tool_count ?? kToolCount,
    port: config.port,
    enabled: config.enabled,
    allow_write: config.allow_write,
    allow_cloud_mobile: config.allow_cloud_mobile,
  };
}

export default function AntigravityMcpModal() {
  const shown = useAppStore(useShallow(selectShown));
  const [busy, setBusy] = useState(false);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const store = useAppStore.getState;

  useEffect(() => {
    void store().refreshMcpStatus();
    return () => clearTimeout(copiedTimer.current);
  }, [store]);

  const { running, registered, endpoint } = shown;

  const change = (field: McpSwitch, on: boolean) =>
    void store().updateMcpConfig({ ...currentMcpConfig(store().mcpStatus), [field]: on });

  const copyConfig = async () => {
    await copyText(mcpClientConfigText(store().mcpStatus));
    store().pushToast("Configuración MCP copiada al portapapeles", "info");
    setCopied(true);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), kCopiedMs);
  };

  const toggleRegistration = async () => {
    setBusy(true);
    try {
      const now = store().mcpStatus;
      const register = !(now?.registered_in_antigravity ?? false);
      const current = currentMcpConfig(now);
      if (register && !current.enabled) await store().updateMcpConfig({ ...current, enabled: true });
      await store().toggleAntigravityMcpRegistration(register);
    } finally {
      setBusy(false);
    }
  };

  return (
    <ModalCard
      height="max-h-[86vh]"
      width="max-w-[42rem]"
      title="Conector Antigravity MCP"
      subtitle={
        <span className="flex items-center gap-2">
          <span
            data-testid="mcp-running"
            className={`rounded-full px-2 py-px text-[11px] font-medium ${
              running ? "bg-emerald-500/15 text-emerald-500" : "bg-amber-500/15 text-amber-500"
            }`}
          >
            {running ? "Servidor activo" : "Detenido"}
          </span>
          <span className="truncate" data-testid="mcp-endpoint">
            Streamable HTTP · {endpoint}
          </span>
        </span>
      }
      icon={<AntigravityLogo size={26} />}
      busy={false}
      closeTitle="Cerrar (Esc)"
      onClose={() => store().setMcpModalOpen(false)}
      testId="mcp-modal"
      headerActions={
        <button
          type="button"
          title="Actualizar estado"
          aria-label="Actualizar estado"
          className="btn-tactile flex size-[30px] items-center justify-center rounded-[8px] text-[var(--text-muted)] hover:bg-[var(--surface-hover)]"
          onClick={() => void store().refreshMcpStatus()}
        >
          <RefreshCw size={15} />
        </button>
      }
    >
      <div className="min-h-0 flex-1 space-y-5 overflow-y-auto px-5 py-4 text-[13px]">
        <div className="relative space-y-2 rounded-[12px] border border-[var(--border-subtle)] bg-[var(--surface-card)] p-3.5">
          <div className="font-medium">
            {registered ? "Conectado en Antigravity" : "Listo para registrar en Antigravity"}
          </div>
          <div className="text-[12px] text-[var(--text-muted)]">
            Archivo de configuración:{" "}
            <code className="break-all">{shown.configFile}</code>
          </div>
          <div className="flex flex-wrap gap-2 pt-1">
            <button type="button" className={kButton} onClick={() => void copyConfig()}>
              {copied ? <Check size={14} /> : <Copy size={14} />}
              {copied ? "Copiado" : "Copiar JSON"}
            </button>
            <button
              type="button"
              className={registered ? kButton : kPrimaryButton}
              disabled={busy}
              onClick={() => void toggleRegistration()}
            >
              {busy ? (
                <LoaderCircle size={14} className="animate-spin" />
              ) : registered ? (
                <Unplug size={14} />
              ) : (
                <Plug size={14} />
              )}
              {registered ? "Desvincular" : "Conectar con Antigravity"}
            </button>
          </div>
          {registered && (
            <p className="text-[12px] text-[var(--text-secondary)]" data-testid="mcp-registered-note">
              Registrado correctamente. En Antigravity abre <strong>Opciones (...) → MCP Servers → Refresh</strong>{" "}
              (manteniendo Olvane abierto) para usar las {shown.toolCount} herramientas en vivo.
            </p>
          )}
        </div>

        <Section title="Permisos y control del servidor">
          {kSwitches.map(({ field, title, explanation, testId }) => (
            <SwitchRow
              key={field}
              testId={testId}
              title={title(shown.port)}
              explanation={explanation}
              checked={shown[field]}
              onChange={(on) => change(field, on)}
            />
          ))}
        </Section>

        <Section title="Herramientas disponibles para Antigravity" badge={`${kToolCount} tools`}>
          <ul className="grid grid-cols-1 gap-1.5 sm:grid-cols-2" data-testid="mcp-tools">
            {kTools.map(([name, description]) => (
              <li key={name} className="rounded-[8px] border border-[var(--border-subtle)] px-2.5 py-1.5">
                <code className="text-[12px] text-[var(--accent)]">{name}</code>
                <div className="text-[11px] text-[var(--text-muted)]">{description}</div>
              </li>
            ))}
          </ul>
        </Section>

        <Section title="Actividad reciente de Antigravity" badge="En vivo">
          <RecentCalls />
        </Section>
      </div>
    </ModalCard>
  );
}
