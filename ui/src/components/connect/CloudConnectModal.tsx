// "Conectar {proveedor}": signs in to Google Drive or OneDrive by OAuth in the
// browser or by a pasted access token, shows the connected account and renews
// or disconnects it. Only the client id is kept in the page's storage.
import { Check, LoaderCircle } from "lucide-react";
import { useState } from "react";

import { api } from "../../bridge/api";
import type { CloudAccountStatus } from "../../bridge/types";
import { copyText } from "../../lib/clipboard";
import { formatBytes } from "../../lib/format";
import { useAppStore } from "../../store";
import { cloudName } from "../chrome/sidebarRules";
import { ProviderMark } from "../icons/BrandMarks";
import { kCancelButton } from "../panels/DialogFrame";
import { ModalCard } from "../panels/ModalCard";
import {
  cloudFormError,
  oauthConfig,
  startCloudForm,
  storeClientId,
  type CloudForm,
  type CloudProvider,
} from "./cloudForm";
import { ErrorBox, Field, ModeSwitch, UsageBar, kFieldClass, kPrimaryButton, kSecondaryButton, usedPercent } from "./ConnectForm";

function guideSteps(provider: CloudProvider, redirectUri: string): string[] {
  if (provider === "gdrive")
    return [
      "1. Abre la consola de Google Cloud, crea o elige un proyecto y habilita «Google Drive API».",
      "2. Credenciales → Crear ID de cliente OAuth → Tipo App de escritorio.",
      "3. Copia tu Client ID (y Client Secret si aplica) aquí arriba y pulsa Conectar.",
    ];
  return [
    "1. Abre el portal de Azure → Microsoft Entra ID → Registros de aplicaciones → Nuevo registro.",
    "2. Tipos de cuenta: Cualquier directorio + cuentas personales.",
    `3. Plataforma Cliente móvil y de escritorio → agrega ${redirectUri} y copia el ID de aplicación (cliente).`,
  ];
}

function AccountView({ account, label, busy, onDisconnect, onReconnect, onOpen }: {
  account: CloudAccountStatus;
  label: string;
  busy: boolean;
  onDisconnect: () => void;
  onReconnect: () => void;
  onOpen: () => void;
}) {
  const percent = usedPercent(account.used_bytes, account.total_bytes);
  return (
    <div className="space-y-3" data-testid="cloud-account">
      <div className="space-y-1.5 rounded-[12px] border border-[var(--border-subtle)] bg-[var(--surface-card)] p-3.5">
        <div className="flex items-center gap-2 font-medium">
          <Check size={15} className="text-emerald-500" />
          <span className="truncate">{account.display_name || label}</span>
          <span className="rounded-full bg-[var(--accent-soft)] px-2 py-px text-[11px] text-[var(--accent)]">
            {account.zero_trace ? "Solo RAM (Zero-Trace)" : "DPAPI cifrado"}
          </span>
        </div>
        {account.email && <div className="text-[12px] text-[var(--text-muted)]">{account.email}</div>}
        {!account.can_refresh && (
          <p className="rounded-[8px] bg-amber-500/10 px-2.5 py-1.5 text-[12px] text-amber-600 dark:text-amber-400">
            Conectado con <strong>Token Directo</strong> (expira cada 1 hora). Para mantener la sesión activa
            automáticamente usa <strong>Reconectar → OAuth 2.0 PKCE</strong>.
          </p>
        )}
        {account.total_bytes > 0 && (
          <div className="space-y-1 pt-1">
            <UsageBar percent={percent} colour="bg-[var(--accent)]" />
            <div className="flex justify-between text-[11px] text-[var(--text-muted)]">
              <span>{formatBytes(account.used_bytes)} usados</span>
              <span>{formatBytes(account.total_bytes)} totales</span>
            </div>
          </div>
        )}
      </div>
      <div className="flex justify-end gap-2">
        <button type="button" className={kSecondaryButton} disabled={busy} onClick={onDisconnect}>
          Desconectar
        </button>
        <button type="button" className={kSecondaryButton} disabled={busy} onClick={onReconnect}>
          Reconectar
        </button>
        <button type="button" className={kPrimaryButton} disabled={busy} onClick={onOpen}>
          Abrir {label}
        </button>
      </div>
    </div>
  );
}

export default function CloudConnectModal() {
  const provider = useAppStore((s) => s.cloudConnectModalProvider);
  const account = useAppStore((s) => s.cloudAccounts.find((a) => a.provider === s.cloudConnectModalProvider));
  if (!provider || !account) return null;
  // A new form whenever the account's saved id, storage mode or expiry change.
  const key = `${provider}|${account.client_id_saved}|${account.zero_trace}|${account.token_expired}`;
  return <CloudConnectCard key={key} account={account} />;
}

function CloudConnectCard({ account }: { account: CloudAccountStatus }) {
  const provider = account.provider;
  const label = cloudName(provider);
  const [form, setForm] = useState<CloudForm>(() => startCloudForm(account));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [guideOpen, setGuideOpen] = useState(false);
  const [renewing, setRenewing] = useState(account.token_expired);
  const store = useAppStore.getState;
  const edit = (change: Partial<CloudForm>) => setForm((now) => ({ ...now, ...change }));


  const close = () => store().setCloudConnectModalProvider(null);
  const openRoot = () => {
    close();
    void store().navigate(store().activePane, `${provider}://root`);
  };

  const connect = async () => {
    const stop = cloudFormError(form);
    if (stop !== null) return setError(stop);
    setBusy(true);
    setError(null);
    try {
      if (form.mode === "oauth") {
        const config = oauthConfig(provider, form);
        storeClientId(provider, config.client_id);
        await api.cloudConnectOauth({ ...config });
      } else {
        await api.cloudConnectToken(provider, form.accessToken.trim(), form.rememberSession);
      }
      await store().refreshCloudAccounts();
      const where = form.mode === "oauth" ? "sin descarga local" : "solo en memoria RAM";
      store().pushToast(`Conectado a ${label} (${where})`, "success");
      openRoot();
    } catch (e) {
      setError(String(e));
    } finally {
      setBusy(false);
    }
  };

  const disconnect = async () => {
    setBusy(true);
    try {
      await api.cloudDisconnect(provider);
      await store().refreshCloudAccounts();
      store().pushToast(`${label} desconectado y memoria limpiada`, "info");
      close();
    } catch {
      // The account stays as it was; the dialog stays open.
    } finally {
      setBusy(false);
    }
  };

  const copyRedirect = async () => {
    await copyText(account.redirect_uri);
    store().pushToast("Redirect URI copiada", "info");
  };

  const showAccount = account.connected && !renewing;
  return (
    <ModalCard
      height="max-h-[86vh]"
      width="max-w-[32rem]"
      title={`Conectar ${label}`}
      subtitle="Acceso directo por API · 0 carpetas sincronizadas en disco"
      icon={<ProviderMark provider={provider} size={20} />}
      busy={busy}
      onClose={close}
      testId="cloud-modal"
    >
      <div className="min-h-0 flex-1 space-y-3.5 overflow-y-auto px-5 py-4 text-[13px]">
        <p className="rounded-[10px] border border-emerald-500/40 bg-emerald-500/10 px-3 py-2 text-[12px] text-emerald-700 dark:text-emerald-300">
          <strong>Modo Corporativo Seguro:</strong> Olvane lee y previsualiza tus archivos{" "}
          <strong>solo en memoria RAM</strong>. No crea carpetas ni descarga nada en tu PC.
        </p>
        {showAccount ? (
          <AccountView
            account={account}
            label={label}
            busy={busy}
            onDisconnect={() => void disconnect()}
            onReconnect={() => setRenewing(true)}
            onOpen={openRoot}
          />
        ) : (
          <form
            className="space-y-3"
            data-testid="cloud-form"
            onSubmit={(event) => {
              event.preventDefault();
              void connect();
            }}
          >
            {account.connected && renewing && (
              <div className="flex items-center justify-between gap-2 rounded-[8px] bg-amber-500/10 px-3 py-2 text-[12px]">
                <span>Renovando sesión de {account.email || label}</span>
                <button
                  type="button"
                  className="font-medium text-[var(--accent)] hover:underline disabled:opacity-50"
                  disabled={busy}
                  onClick={() => void disconnect()}
                >
                  Desconectar
                </button>
              </div>
            )}
            <ModeSwitch
              value={form.mode}
              disabled={busy}
              options={[
                ["oauth", "OAuth 2.0 PKCE (Navegador)"],
                ["token", "Token Directo (Rápido)"],
              ]}
              onChange={(mode) => edit({ mode })}
            />
            {form.mode === "oauth" ? (
              <>
                {provider === "gdrive" ? (
                  <>
                    <Field label="Google OAuth Client ID">
                      <input
                        className={kFieldClass}
                        value={form.clientId}
                        disabled={busy}
                        placeholder="123456789012-abc123def456.apps.googleusercontent.com"
                        onChange={(e) => edit({ clientId: e.target.value })}
                      />
                    </Field>
                    <Field label="Client Secret (opcional si tu app Google Desktop lo requiere)">
                      <input
                        type="password"
                        autoComplete="off"
                        className={kFieldClass}
                        value={form.clientSecret}
                        disabled={busy}
                        placeholder="GOCSPX-xxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                        onChange={(e) => edit({ clientSecret: e.target.value })}
                      />
                    </Field>
                  </>
                ) : (
                  <>
                    <Field label="Microsoft Entra / Azure Client ID">
                      <input
                        className={kFieldClass}
                        value={form.clientId}
                        disabled={busy}
                        placeholder="xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
                        onChange={(e) => edit({ clientId: e.target.value })}
                      />
                    </Field>
                    <Field
                      label={
                        <>
                          Tenant ID (<code>common</code> sirve para cuentas personales y empresa Microsoft 365)
                        </>
                      }
                    >
                      <input
                        className={kFieldClass}
                        value={form.tenantId}
                        disabled={busy}
                        placeholder="common"
                        onChange={(e) => edit({ tenantId: e.target.value })}
                      />
                    </Field>
                  </>
                )}
                <div className="space-y-1 rounded-[8px] border border-[var(--border-subtle)] bg-[var(--surface-card)] px-3 py-2 text-[12px]">
                  <div className="flex items-center justify-between">
                    <span className="text-[var(--text-secondary)]">Redirect URI que debes autorizar en tu app OAuth:</span>
                    <button
                      type="button"
                      className="font-medium text-[var(--accent)] hover:underline"
                      onClick={() => void copyRedirect()}
                    >
                      Copiar
                    </button>
                  </div>
                  <code className="block break-all">{account.redirect_uri}</code>
                </div>
                <button
                  type="button"
                  className="text-[12px] font-medium text-[var(--accent)] hover:underline"
                  onClick={() => setGuideOpen((open) => !open)}
                >
                  {guideOpen ? "Ocultar guía rápida" : "¿Cómo obtener el Client ID gratis en 1 minuto?"}
                </button>
                {guideOpen && (
                  <ol className="space-y-1 text-[12px] text-[var(--text-secondary)]">
                    {guideSteps(provider, account.redirect_uri).map((step) => (
                      <li key={step}>{step}</li>
                    ))}
                  </ol>
                )}
              </>
            ) : (
              <Field
                label={`Access Token temporal (${provider === "gdrive" ? "Google OAuth Playground" : "Microsoft Graph Explorer"})`}
              >
                <textarea
                  rows={4}
                  className={`${kFieldClass} resize-none font-mono text-[12px]`}
                  value={form.accessToken}
                  disabled={busy}
                  placeholder="Pega aquí tu Bearer Access Token..."
                  onChange={(e) => edit({ accessToken: e.target.value })}
                />
              </Field>
            )}
            <label className="flex items-start gap-2 text-[12px]">
              <input
                type="checkbox"
                className="check-field mt-0.5"
                checked={!form.rememberSession}
                disabled={busy}
                onChange={(e) => edit({ rememberSession: !e.target.checked })}
              />
              <span>
                <span className="font-medium">Solo esta sesión en memoria (Recomendado para laptop de empresa)</span>
                <span className="block text-[var(--text-muted)]">
                  Al cerrar Olvane se borra el token de la RAM. Si lo desmarcas, se guarda cifrado con Windows DPAPI.
                </span>
              </span>
            </label>
            <ErrorBox error={error} />
            <div className="flex justify-end gap-2">
              <button type="button" className={kCancelButton} disabled={busy} onClick={close}>
                Cancelar
              </button>
              <button type="submit" className={kPrimaryButton} disabled={busy}>
                {busy && <LoaderCircle size={14} className="animate-spin" />}
                {busy && form.mode === "oauth" ? "Esperando inicio de sesión..." : `Conectar ${label}`}
              </button>
            </div>
          </form>
        )}
      </div>
    </ModalCard>
  );
}
