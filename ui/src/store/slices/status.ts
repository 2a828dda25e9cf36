// The mirror of the back end's status records and the actions that refresh or
// change them. Each record is replaced whole; a failed refresh says nothing.
import type { StateCreator } from "zustand";

import { api } from "../../bridge/api";
import type {
  CloudAccountStatus,
  DefaultExplorerStatus,
  IndexStatus,
  McpConfig,
  McpStatus,
  MirtalStatus,
  Operation,
  PcShareConfig,
  PcShareStatus,
  StartupPath,
  SystemInfo,
} from "../../bridge/types";
import { HOME_PATH, samePath } from "../../lib/paths";
import { activeTab } from "../paneModel";
import { fetchOf, replacedNow } from "../recordOrder";
import type { AppState } from "../types";
import { selectListedPath } from "./startupRules";

type CloudProvider = CloudAccountStatus["provider"];

export interface StatusSlice {
  systemInfo: SystemInfo | null;
  operations: Operation[];
  indexStatus: IndexStatus | null;
  cloudAccounts: CloudAccountStatus[];
  mirtalStatus: MirtalStatus;
  pcShareStatus: PcShareStatus;
  defaultExplorerStatus: DefaultExplorerStatus | null;
  mcpStatus: McpStatus | null;
  cloudConnectModalProvider: CloudProvider | null;
  mirtalModalOpen: boolean;
  defaultExplorerModalOpen: boolean;
  mcpModalOpen: boolean;

  refreshSystemInfo: () => Promise<void>;
  refreshCloudAccounts: () => Promise<void>;
  setCloudAccounts: (accounts: CloudAccountStatus[]) => void;
  setCloudConnectModalProvider: (provider: CloudProvider | null) => void;
  refreshMirtalStatus: (scanUsb?: boolean) => Promise<void>;
  setMirtalStatus: (status: MirtalStatus) => void;
  setMirtalModalOpen: (open: boolean) => void;
  refreshPcShareStatus: () => Promise<void>;
  setPcShareStatus: (status: PcShareStatus) => void;
  updatePcShareConfig: (config: PcShareConfig) => Promise<void>;
  refreshDefaultExplorerStatus: () => Promise<void>;
  setDefaultExplorerModalOpen: (open: boolean) => void;
  toggleDefaultFileExplorer: (enable: boolean) => Promise<void>;
  refreshMcpStatus: () => Promise<void>;
  setMcpStatus: (status: McpStatus) => void;
  setMcpModalOpen: (open: boolean) => void;
  updateMcpConfig: (config: McpConfig) => Promise<void>;
  toggleAntigravityMcpRegistration: (enable: boolean) => Promise<void>;
  setIndexStatus: (status: IndexStatus) => void;
  setOperations: (operations: Operation[]) => void;
  upsertOperation: (operation: Operation) => void;
  openExternalPathInNewTab: (startup: StartupPath) => Promise<void>;
}

export const kStartIndexStatus: IndexStatus = {
  indexing: false,
  indexed_count: 0,
  roots: [],
  engine: "memory-index",
  last_indexed_ms: null,
  mft_available: false,
};

function startCloudAccount(provider: CloudProvider, redirectUri: string): CloudAccountStatus {
  return {
    provider,
    connected: false,
    email: null,
    display_name: null,
    used_bytes: 0,
    total_bytes: 0,
    zero_trace: true,
    client_id_saved: null,
    redirect_uri: redirectUri,
    can_refresh: false,
    token_expired: false,
  };
}

export const kStartMirtalStatus: MirtalStatus = {
  connected: false,
  device: null,
  android_version: null,
  transport: "Desconectado",
  base_url: null,
  total_bytes: 0,
  used_bytes: 0,
  free_bytes: 0,
  file_count: 0,
  adb_available: false,
  usb_devices: [],
  wireless_devices: [],
};

export const kStartPcShareStatus: PcShareStatus = {
  running: false,
  pc_name: "Mi-PC",
  host: null,
  port: 8789,
  cert_sha256: null,
  config: {
    enabled: true,
    write_enabled: false,
    scope_mode: "user_and_drives",
    allowed_folders: [],
    include_cloud: false,
  },
  recent_logs: [],
};

export const createStatusSlice: StateCreator<AppState, [], [], StatusSlice> = (set, get) => {
  type StatusRecord =
    | "systemInfo"
    | "operations"
    | "indexStatus"
    | "cloudAccounts"
    | "mirtalStatus"
    | "pcShareStatus"
    | "defaultExplorerStatus"
    | "mcpStatus";
  // Replaces a record with an event's payload or a change's answer.
  const replace = <K extends StatusRecord>(record: K, value: AppState[K]) => {
    replacedNow(record);
    set({ [record]: value } as Pick<AppState, K>);
  };
  // A refresh that fails, or is overtaken by something newer, keeps the record.
  const silently = async <K extends StatusRecord>(record: K, fetch: () => Promise<AppState[K]>) => {
    const current = fetchOf(record);
    try {
      const value = await fetch();
      if (current()) set({ [record]: value } as Pick<AppState, K>);
    } catch {
      // The previous record stays.
    }
  };
  const withToast = async <K extends StatusRecord>(record: K, change: () => Promise<AppState[K]>, failure: string) => {
    try {
      replace(record, await change());
      return true;
    } catch (e) {
      get().pushToast(`${failure}: ${e}`, "error");
      return false;
    }
  };

  return {
    systemInfo: null,
    operations: [],
    indexStatus: kStartIndexStatus,
    cloudAccounts: [
      startCloudAccount("gdrive", "http://127.0.0.1:43822/callback"),
      startCloudAccount("onedrive", "http://localhost:43821/callback"),
    ],
    mirtalStatus: kStartMirtalStatus,
    pcShareStatus: kStartPcShareStatus,
    defaultExplorerStatus: null,
    mcpStatus: null,
    cloudConnectModalProvider: null,
    mirtalModalOpen: false,
    defaultExplorerModalOpen: false,
    mcpModalOpen: false,

    refreshSystemInfo: () => silently("systemInfo", api.getSystemInfo),
    refreshCloudAccounts: () => silently("cloudAccounts", api.cloudGetAccounts),
    setCloudAccounts: (cloudAccounts) => replace("cloudAccounts", cloudAccounts),
    setCloudConnectModalProvider: (cloudConnectModalProvider) => set({ cloudConnectModalProvider }),
    refreshMirtalStatus: (scanUsb = false) => silently("mirtalStatus", () => api.mirtalGetStatus(scanUsb)),
    setMirtalStatus: (mirtalStatus) => replace("mirtalStatus", mirtalStatus),
    setMirtalModalOpen: (mirtalModalOpen) => set({ mirtalModalOpen }),
    refreshPcShareStatus: () => silently("pcShareStatus", api.pcShareGetStatus),
    setPcShareStatus: (pcShareStatus) => replace("pcShareStatus", pcShareStatus),
    updatePcShareConfig: async (config) => {
      await withToast("pcShareStatus", () => api.pcShareUpdateConfig(config), "Error configurando acceso móvil a PC");
    },
    refreshDefaultExplorerStatus: () => silently("defaultExplorerStatus", api.getDefaultExplorerStatus),
    setDefaultExplorerModalOpen: (defaultExplorerModalOpen) => set({ defaultExplorerModalOpen }),
    toggleDefaultFileExplorer: async (enable) => {
      const done = await withToast(
        "defaultExplorerStatus",
        () => api.setDefaultFileExplorer(enable),
        "No se pudo actualizar registro de Windows",
      );
      if (!done) return;
      if (enable) get().pushToast("Olvane establecido como explorador predeterminado de Windows", "success");
      else get().pushToast("Explorador de Windows restaurado como predeterminado", "info");
    },
    refreshMcpStatus: () => silently("mcpStatus", api.mcpGetStatus),
    setMcpStatus: (mcpStatus) => replace("mcpStatus", mcpStatus),
    setMcpModalOpen: (mcpModalOpen) => set({ mcpModalOpen }),
    updateMcpConfig: async (config) => {
      const done = await withToast("mcpStatus", () => api.mcpUpdateConfig(config), "Error configurando MCP");
      // The server starts after the answer: its "mcp-status-changed" may have
      // come before it, so the answer's running flag can be stale already.
      if (done) await get().refreshMcpStatus();
    },
    toggleAntigravityMcpRegistration: async (enable) => {
      const done = await withToast(
        "mcpStatus",
        () => api.mcpSetAntigravityRegistration(enable),
        "No se pudo actualizar mcp_config.json",
      );
      if (!done) return;
      if (enable) get().pushToast("Conector MCP registrado en Antigravity (mcp_config.json)", "success");
      else get().pushToast("Conector Olvane desvinculado de Antigravity", "info");
    },
    setIndexStatus: (indexStatus) => replace("indexStatus", indexStatus),
    setOperations: (operations) => replace("operations", operations),
    upsertOperation: (operation) => {
      replacedNow("operations");
      set((s) => {
        const known = s.operations.some((op) => op.id === operation.id);
        return {
          operations: known
            ? s.operations.map((op) => (op.id === operation.id ? operation : op))
            : [operation, ...s.operations],
        };
      });
      if (operation.status === "completed") {
        void get().refreshAllPanes();
        void get().refreshSystemInfo();
      }
    },

    openExternalPathInNewTab: async (startup) => {
      const target = startup.path || HOME_PATH;
      const id = get().activePane;
      const pane = get().panes[id];
      if (samePath(activeTab(pane).path, target)) await get().loadPaneDirectory(id, target, false, true);
      else await get().addTab(id, target);
      if (startup.select_path) selectListedPath(get(), id, startup.select_path);
    },
  };
};
