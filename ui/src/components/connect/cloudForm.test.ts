import { beforeEach, describe, expect, it } from "vitest";

import type { CloudAccountStatus } from "../../bridge/types";
import { cloudFormError, oauthConfig, startCloudForm, type CloudForm } from "./cloudForm";

const account = (change: Partial<CloudAccountStatus>): CloudAccountStatus => ({
  provider: "onedrive",
  connected: false,
  email: null,
  display_name: null,
  used_bytes: 0,
  total_bytes: 0,
  zero_trace: true,
  client_id_saved: null,
  redirect_uri: "http://localhost:43821/callback",
  can_refresh: false,
  token_expired: false,
  ...change,
});

const form = (change: Partial<CloudForm>): CloudForm => ({
  mode: "oauth",
  clientId: " id-1 ",
  clientSecret: "",
  tenantId: "common",
  accessToken: "",
  rememberSession: false,
  ...change,
});

describe("the cloud sign-in form", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    { what: "the account's saved id wins over the page's storage", saved: "from-account", stored: "typed", want: "from-account" },
    { what: "the page's storage fills in when the account has none", saved: null, stored: "typed", want: "typed" },
    { what: "empty when neither has one", saved: null, stored: null, want: "" },
  ])("client id: $what", ({ saved, stored, want }) => {
    if (stored !== null) localStorage.setItem("olvane_cloud_cid_onedrive", stored);
    expect(startCloudForm(account({ client_id_saved: saved })).clientId).toBe(want);
  });

  it("remembers the session unless the account is kept in memory only", () => {
    expect(startCloudForm(account({ zero_trace: true })).rememberSession).toBe(false);
    expect(startCloudForm(account({ zero_trace: false })).rememberSession).toBe(true);
  });

  it.each([
    {
      what: "Microsoft with an empty tenant signs in to common",
      provider: "onedrive" as const,
      form: form({ tenantId: "  " }),
      want: { provider: "onedrive", client_id: "id-1", client_secret: null, tenant_id: "common", remember_session: false },
    },
    {
      what: "Microsoft keeps a typed tenant, trimmed",
      provider: "onedrive" as const,
      form: form({ tenantId: " contoso ", clientSecret: " s3 " }),
      want: { provider: "onedrive", client_id: "id-1", client_secret: "s3", tenant_id: "contoso", remember_session: false },
    },
    {
      what: "Google never sends a tenant",
      provider: "gdrive" as const,
      form: form({ tenantId: "contoso", rememberSession: true }),
      want: { provider: "gdrive", client_id: "id-1", client_secret: null, tenant_id: null, remember_session: true },
    },
  ])("OAuth record: $what", ({ provider, form, want }) => {
    expect(oauthConfig(provider, form)).toEqual(want);
  });

  it.each([
    { form: form({ clientId: "  " }), want: "Ingresa el Client ID para iniciar sesión vía OAuth 2.0 PKCE" },
    { form: form({ mode: "token", accessToken: " \n " }), want: "Pega un Access Token válido" },
    { form: form({ mode: "token", clientId: "", accessToken: "ya29.x" }), want: null },
    { form: form({}), want: null },
  ])("stops a sign-in with an empty field: $want", ({ form, want }) => {
    expect(cloudFormError(form)).toBe(want);
  });
});
