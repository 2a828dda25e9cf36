// One method per back-end command. Arguments go out under the command's keys,
// in the listed order; a rejection is the back end's text, unchanged.
import { invoke } from "./transport";
import type {
  BulkRenamePreviewRow,
  BulkRenameResult,
  BulkRenameRule,
  ClipboardFiles,
  CloudAccountStatus,
  ConflictStrategy,
  DefaultExplorerStatus,
  DirListing,
  DiskUsageReport,
  DuplicateReport,
  FileEntry,
  FileHashes,
  FilePreview,
  FolderItemCount,
  HomeActivity,
  IndexStatus,
  McpConfig,
  McpStatus,
  McpUiContext,
  MirtalDownloadResult,
  MirtalStatus,
  OpaqueRecord,
  Operation,
  PaneId,
  PcShareConfig,
  PcShareStatus,
  RemoteListing,
  SearchQuery,
  SearchResult,
  SortDir,
  SortKey,
  StartupPath,
  SystemInfo,
} from "./types";

type CloudProvider = "gdrive" | "onedrive";

export const api = {
  setWindowAppearance: (dark: boolean, backdrop: string) =>
    invoke<null>("set_window_appearance", { dark, backdrop }),
  getSystemInfo: () => invoke<SystemInfo>("get_system_info"),
  getDefaultExplorerStatus: () => invoke<DefaultExplorerStatus>("get_default_explorer_status"),
  setDefaultFileExplorer: (enable: boolean) =>
    invoke<DefaultExplorerStatus>("set_default_file_explorer", { enable }),
  takeStartupPath: () => invoke<StartupPath | null>("take_startup_path"),
  pickFolder: () => invoke<string | null>("pick_folder"),
  pickFile: () => invoke<string | null>("pick_file"),
  getHomeActivity: (extraRoots: string[], limit = 24, forceRefresh = false) =>
    invoke<HomeActivity>("get_home_activity", { extraRoots, limit, forceRefresh }),
  countFolderItems: (paths: string[], showHidden: boolean) =>
    invoke<Array<FolderItemCount | null>>("count_folder_items", { paths, showHidden }),
  listDirectory: (path: string, showHidden: boolean, sortBy: SortKey, sortDir: SortDir) =>
    invoke<DirListing>("list_directory", { path, showHidden, sortBy, sortDir }),
  watchDirectory: (paneId: PaneId, path: string) =>
    invoke<null>("watch_directory", { paneId, path }),
  unwatchDirectory: (paneId: PaneId) => invoke<null>("unwatch_directory", { paneId }),
  createFolder: (parent: string, name: string) =>
    invoke<FileEntry>("create_folder", { parent, name }),
  createFile: (parent: string, name: string) => invoke<FileEntry>("create_file", { parent, name }),
  renameEntry: (path: string, newName: string) =>
    invoke<FileEntry>("rename_entry", { path, newName }),
  deleteEntries: (paths: string[], permanent: boolean) =>
    invoke<null>("delete_entries", { paths, permanent }),
  groupEntriesIntoFolder: (parent: string, folderName: string, paths: string[]) =>
    invoke<FileEntry>("group_entries_into_folder", { parent, folderName, paths }),
  getEntriesByPaths: (paths: string[]) => invoke<FileEntry[]>("get_entries_by_paths", { paths }),
  findDuplicateFiles: (root: string, minSizeBytes = 1024, maxDepth = 0) =>
    invoke<DuplicateReport>("find_duplicate_files", { root, minSizeBytes, maxDepth }),
  openEntry: (path: string) => invoke<null>("open_entry", { path }),
  openInTerminal: (path: string) => invoke<null>("open_in_terminal", { path }),
  openInVscode: (path: string) => invoke<null>("open_in_vscode", { path }),
  showProperties: (path: string) => invoke<null>("show_properties", { path }),
  showNativeContextMenu: (paths: string[]) => invoke<null>("show_native_context_menu", { paths }),
  clipboardCopyFiles: (paths: string[], cut: boolean) =>
    invoke<null>("clipboard_copy_files", { paths, cut }),
  clipboardGetFiles: () => invoke<ClipboardFiles>("clipboard_get_files"),
  enqueueOperation: (
    kind: string,
    sources: string[],
    destination: string,
    conflictStrategy: ConflictStrategy,
  ) => invoke<Operation>("enqueue_operation", { kind, sources, destination, conflictStrategy }),
  pauseOperation: (id: string) => invoke<null>("pause_operation", { id }),
  resumeOperation: (id: string) => invoke<null>("resume_operation", { id }),
  cancelOperation: (id: string) => invoke<null>("cancel_operation", { id }),
  clearFinishedOperations: () => invoke<null>("clear_finished_operations"),
  listOperations: () => invoke<Operation[]>("list_operations"),
  previewBulkRename: (paths: string[], rule: BulkRenameRule) =>
    invoke<BulkRenamePreviewRow[]>("preview_bulk_rename", { paths, rule }),
  executeBulkRename: (paths: string[], rule: BulkRenameRule) =>
    invoke<BulkRenameResult>("execute_bulk_rename", { paths, rule }),
  undoBulkRename: (batchId: string) => invoke<number>("undo_bulk_rename", { batchId }),
  getFilePreview: (path: string) => invoke<FilePreview>("get_file_preview", { path }),
  computeFileHashes: (path: string) => invoke<FileHashes>("compute_file_hashes", { path }),
  startSearchIndex: (roots: string[], preferMft: boolean) =>
    invoke<null>("start_search_index", { roots, preferMft }),
  getIndexStatus: () => invoke<IndexStatus>("get_index_status"),
  loadSearchIndexCache: () => invoke<IndexStatus>("load_search_index_cache"),
  searchFiles: (query: SearchQuery) => invoke<SearchResult>("search_files", { query }),
  calculateFolderSizes: (root: string) => invoke<string>("calculate_folder_sizes", { root }),
  cancelFolderSizeScan: (scanId: string) => invoke<null>("cancel_folder_size_scan", { scanId }),
  analyzeDiskUsage: (root: string, maxDepth: number) =>
    invoke<DiskUsageReport>("analyze_disk_usage", { root, maxDepth }),
  cloudGetAccounts: () => invoke<CloudAccountStatus[]>("cloud_get_accounts"),
  cloudConnectOauth: (config: OpaqueRecord) =>
    invoke<CloudAccountStatus>("cloud_connect_oauth", { config }),
  cloudConnectToken: (provider: CloudProvider, accessToken: string, rememberSession: boolean) =>
    invoke<CloudAccountStatus>("cloud_connect_token", { provider, accessToken, rememberSession }),
  cloudDisconnect: (provider: CloudProvider) => invoke<null>("cloud_disconnect", { provider }),
  cloudListDirectory: (path: string, sortBy: SortKey, sortDir: SortDir) =>
    invoke<RemoteListing>("cloud_list_directory", { path, sortBy, sortDir }),
  cloudCreateFolder: (parent: string, name: string) =>
    invoke<null>("cloud_create_folder", { parent, name }),
  cloudRenameEntry: (path: string, newName: string) =>
    invoke<null>("cloud_rename_entry", { path, newName }),
  cloudDeleteEntries: (paths: string[]) => invoke<null>("cloud_delete_entries", { paths }),
  cloudUploadFiles: (localPaths: string[], destCloudPath: string) =>
    invoke<number>("cloud_upload_files", { localPaths, destCloudPath }),
  cloudOpenInBrowser: (path: string) => invoke<null>("cloud_open_in_browser", { path }),
  mirtalGetStatus: (scanUsb = false) => invoke<MirtalStatus>("mirtal_get_status", { scanUsb }),
  mirtalConnect: (request: OpaqueRecord) => invoke<MirtalStatus>("mirtal_connect", { request }),
  mirtalDisconnect: () => invoke<null>("mirtal_disconnect"),
  pcShareGetStatus: () => invoke<PcShareStatus>("pc_share_get_status"),
  pcShareUpdateConfig: (config: PcShareConfig) =>
    invoke<PcShareStatus>("pc_share_update_config", { config }),
  mirtalListDirectory: (path: string, sortBy: SortKey, sortDir: SortDir, forceRefresh = false) =>
    invoke<RemoteListing>("mirtal_list_directory", { path, sortBy, sortDir, forceRefresh }),
  mirtalDownloadToLocal: (paths: string[], destDir: string, freeFromPhone: boolean) =>
    invoke<MirtalDownloadResult>("mirtal_download_to_local", { paths, destDir, freeFromPhone }),
  mirtalUploadToPhone: (localPaths: string[]) =>
    invoke<number>("mirtal_upload_to_phone", { localPaths }),
  mirtalTransferToCloud: (phonePaths: string[], destCloudPath: string) =>
    invoke<number>("mirtal_transfer_to_cloud", { phonePaths, destCloudPath }),
  mcpGetStatus: () => invoke<McpStatus>("mcp_get_status"),
  mcpUpdateConfig: (config: McpConfig) => invoke<McpStatus>("mcp_update_config", { config }),
  mcpSetAntigravityRegistration: (enable: boolean) =>
    invoke<McpStatus>("mcp_set_antigravity_registration", { enable }),
  mcpUpdateUiContext: (ctx: McpUiContext) => invoke<null>("mcp_update_ui_context", { ctx }),
};

export type Api = typeof api;
