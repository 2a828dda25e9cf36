// The cloud sign-in form's rules: its start values from the account and the
// page's storage, and the records and checks of the two ways of signing in.
import type { CloudAccountStatus } from "../../bridge/types";

export type CloudProvider = CloudAccountStatus["provider"];

const kClientIdKey = "olvane_cloud_cid_";

export interface CloudForm {
  mode: "oauth" | "token";
  clientId: string;
  clientSecret: string;
  tenantId: string;
  accessToken: string;
  rememberSession: boolean;
}

/** The last client id an OAuth sign-in was started with, for this provider. */
export function storedClientId(provider: CloudProvider): string | null {
  try {
    return localStorage.getItem(kClientIdKey + provider);
  } catch {
    return null;
  }
}

export function storeClientId(provider: CloudProvider, clientId: string): void {
  try {
    localStorage.setItem(kClientIdKey + provider, clientId);
  } catch {
    // Storage may be unavailable; the id is only a convenience.
  }
}

export function startCloudForm(account: CloudAccountStatus): CloudForm {
  return {
    mode: "oauth",
    clientId: account.client_id_saved || storedClientId(account.provider) || "",
    clientSecret: "",
    tenantId: "common",
    accessToken: "",
    rememberSession: !account.zero_trace,
  };
}

export interface CloudOAuthConfig {
  provider: CloudProvider;
  client_id: string;
  client_secret: string | null;
  tenant_id: string | null;
  remember_session: boolean;
}

export function oauthConfig(provider: CloudProvider, form: CloudForm): CloudOAuthConfig {
  const secret = form.clientSecret.trim();
  return {
    provider,
    client_id: form.clientId.trim(),
    client_secret: secret === "" ? null : secret,
    tenant_id: provider === "gdrive" ? null : form.tenantId.trim() || "common",
    remember_session: form.rememberSession,
  };
}

/** The error that stops a sign-in before it is sent, or null. */
export function cloudFormError(form: CloudForm): string | null {
  if (form.mode === "oauth" && form.clientId.trim() === "")
    return "Ingresa el Client ID para iniciar sesión vía OAuth 2.0 PKCE";
  if (form.mode === "token" && form.accessToken.trim() === "") return "Pega un Access Token válido";
  return null;
}
