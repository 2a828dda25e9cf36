import { beforeEach, describe, expect, it, vi } from "vitest";

const sent: Array<{ command: string; args: Record<string, unknown> }> = [];

vi.mock("./transport", () => ({
  invoke: vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
    sent.push({ command, args });
    return null;
  }),
  listen: vi.fn(() => () => {}),
}));

const { api } = await import("./api");

type Row = [method: keyof typeof api, call: unknown[], command: string, args: Record<string, unknown>];

const R = { k: 1 };
const rows: Row[] = [
  ["setWindowAppearance", [true, "mica"], "set_window_appearance", { dark: true, backdrop: "mica" }],
  ["getSystemInfo", [], "get_system_info", {}],
  ["getDefaultExplorerStatus", [], "get_default_explorer_status", {}],
  ["setDefaultFileExplorer", [true], "set_default_file_explorer", { enable: true }],
  ["takeStartupPath", [], "take_startup_path", {}],
  ["pickFolder", [], "pick_folder", {}],
  ["pickFile", [], "pick_file", {}],
  ["getHomeActivity", [["C:\\a"]], "get_home_activity", { extraRoots: ["C:\\a"], limit: 24, forceRefresh: false }],
  ["getHomeActivity", [[], 6, true], "get_home_activity", { extraRoots: [], limit: 6, forceRefresh: true }],
  ["countFolderItems", [["C:\\a"], true], "count_folder_items", { paths: ["C:\\a"], showHidden: true }],
  ["listDirectory", ["C:\\a", false, "size", "desc"], "list_directory", { path: "C:\\a", showHidden: false, sortBy: "size", sortDir: "desc" }],
  ["watchDirectory", ["left", "C:\\a"], "watch_directory", { paneId: "left", path: "C:\\a" }],
  ["unwatchDirectory", ["right"], "unwatch_directory", { paneId: "right" }],
  ["createFolder", ["C:\\a", "b"], "create_folder", { parent: "C:\\a", name: "b" }],
  ["createFile", ["C:\\a", "b.txt"], "create_file", { parent: "C:\\a", name: "b.txt" }],
  ["renameEntry", ["C:\\a", "b"], "rename_entry", { path: "C:\\a", newName: "b" }],
  ["deleteEntries", [["C:\\a"], true], "delete_entries", { paths: ["C:\\a"], permanent: true }],
  ["groupEntriesIntoFolder", ["C:\\", "g", ["C:\\a"]], "group_entries_into_folder", { parent: "C:\\", folderName: "g", paths: ["C:\\a"] }],
  ["getEntriesByPaths", [["C:\\a"]], "get_entries_by_paths", { paths: ["C:\\a"] }],
  ["findDuplicateFiles", ["C:\\"], "find_duplicate_files", { root: "C:\\", minSizeBytes: 1024, maxDepth: 0 }],
  ["findDuplicateFiles", ["C:\\", 1, 3], "find_duplicate_files", { root: "C:\\", minSizeBytes: 1, maxDepth: 3 }],
  ["openEntry", ["C:\\a"], "open_entry", { path: "C:\\a" }],
  ["openInTerminal", ["C:\\a"], "open_in_terminal", { path: "C:\\a" }],
  ["openInVscode", ["C:\\a"], "open_in_vscode", { path: "C:\\a" }],
  ["showProperties", ["C:\\a"], "show_properties", { path: "C:\\a" }],
  ["showNativeContextMenu", [["C:\\a"]], "show_native_context_menu", { paths: ["C:\\a"] }],
  ["clipboardCopyFiles", [["C:\\a"], true], "clipboard_copy_files", { paths: ["C:\\a"], cut: true }],
  ["clipboardGetFiles", [], "clipboard_get_files", {}],
  ["enqueueOperation", ["copy", ["C:\\a"], "D:\\", "skip"], "enqueue_operation", { kind: "copy", sources: ["C:\\a"], destination: "D:\\", conflictStrategy: "skip" }],
  ["pauseOperation", ["o1"], "pause_operation", { id: "o1" }],
  ["resumeOperation", ["o1"], "resume_operation", { id: "o1" }],
  ["cancelOperation", ["o1"], "cancel_operation", { id: "o1" }],
  ["clearFinishedOperations", [], "clear_finished_operations", {}],
  ["listOperations", [], "list_operations", {}],
  ["previewBulkRename", [["C:\\a"], R], "preview_bulk_rename", { paths: ["C:\\a"], rule: R }],
  ["executeBulkRename", [["C:\\a"], R], "execute_bulk_rename", { paths: ["C:\\a"], rule: R }],
  ["undoBulkRename", ["b1"], "undo_bulk_rename", { batchId: "b1" }],
  ["getFilePreview", ["C:\\a"], "get_file_preview", { path: "C:\\a" }],
  ["computeFileHashes", ["C:\\a"], "compute_file_hashes", { path: "C:\\a" }],
  ["startSearchIndex", [["C:\\"], false], "start_search_index", { roots: ["C:\\"], preferMft: false }],
  ["getIndexStatus", [], "get_index_status", {}],
  ["loadSearchIndexCache", [], "load_search_index_cache", {}],
  ["searchFiles", [R], "search_files", { query: R }],
  ["calculateFolderSizes", ["C:\\a"], "calculate_folder_sizes", { root: "C:\\a" }],
  ["cancelFolderSizeScan", ["s1"], "cancel_folder_size_scan", { scanId: "s1" }],
  ["analyzeDiskUsage", ["C:\\", 4], "analyze_disk_usage", { root: "C:\\", maxDepth: 4 }],
  ["cloudGetAccounts", [], "cloud_get_accounts", {}],
  ["cloudConnectOauth", [R], "cloud_connect_oauth", { config: R }],
  ["cloudConnectToken", ["gdrive", "tok", true], "cloud_connect_token", { provider: "gdrive", accessToken: "tok", rememberSession: true }],
  ["cloudDisconnect", ["onedrive"], "cloud_disconnect", { provider: "onedrive" }],
  ["cloudListDirectory", ["gdrive://root", "name", "asc"], "cloud_list_directory", { path: "gdrive://root", sortBy: "name", sortDir: "asc" }],
  ["cloudCreateFolder", ["gdrive://root", "n"], "cloud_create_folder", { parent: "gdrive://root", name: "n" }],
  ["cloudRenameEntry", ["gdrive://x", "n"], "cloud_rename_entry", { path: "gdrive://x", newName: "n" }],
  ["cloudDeleteEntries", [["gdrive://x"]], "cloud_delete_entries", { paths: ["gdrive://x"] }],
  ["cloudUploadFiles", [["C:\\a"], "gdrive://root"], "cloud_upload_files", { localPaths: ["C:\\a"], destCloudPath: "gdrive://root" }],
  ["cloudOpenInBrowser", ["gdrive://x"], "cloud_open_in_browser", { path: "gdrive://x" }],
  ["mirtalGetStatus", [], "mirtal_get_status", { scanUsb: false }],
  ["mirtalGetStatus", [true], "mirtal_get_status", { scanUsb: true }],
  ["mirtalConnect", [R], "mirtal_connect", { request: R }],
  ["mirtalDisconnect", [], "mirtal_disconnect", {}],
  ["pcShareGetStatus", [], "pc_share_get_status", {}],
  ["pcShareUpdateConfig", [R], "pc_share_update_config", { config: R }],
  ["mirtalListDirectory", ["mirtal://root", "name", "asc"], "mirtal_list_directory", { path: "mirtal://root", sortBy: "name", sortDir: "asc", forceRefresh: false }],
  ["mirtalListDirectory", ["mirtal://root", "size", "desc", true], "mirtal_list_directory", { path: "mirtal://root", sortBy: "size", sortDir: "desc", forceRefresh: true }],
  ["mirtalDownloadToLocal", [["mirtal://a"], "C:\\d", true], "mirtal_download_to_local", { paths: ["mirtal://a"], destDir: "C:\\d", freeFromPhone: true }],
  ["mirtalUploadToPhone", [["C:\\a"]], "mirtal_upload_to_phone", { localPaths: ["C:\\a"] }],
  ["mirtalTransferToCloud", [["mirtal://a"], "gdrive://root"], "mirtal_transfer_to_cloud", { phonePaths: ["mirtal://a"], destCloudPath: "gdrive://root" }],
  ["mcpGetStatus", [], "mcp_get_status", {}],
  ["mcpUpdateConfig", [R], "mcp_update_config", { config: R }],
  ["mcpSetAntigravityRegistration", [false], "mcp_set_antigravity_registration", { enable: false }],
  ["mcpUpdateUiContext", [R], "mcp_update_ui_context", { ctx: R }],
];

describe("api", () => {
  beforeEach(() => {
    sent.length = 0;
  });

  it("has one method per command", () => {
    expect(Object.keys(api)).toHaveLength(67);
    const tested = new Set(rows.map(([method]) => method));
    expect([...Object.keys(api)].filter((m) => !tested.has(m as keyof typeof api))).toEqual([]);
  });

  it.each(rows)("%s(%j) sends %s", async (method, call, command, args) => {
    const fn = api[method] as (...a: unknown[]) => Promise<unknown>;
    await expect(fn(...call)).resolves.toBeNull();
    expect(sent).toHaveLength(1);
    expect(sent[0].command).toBe(command);
    // Key order matters to the argument reader: compare the serialised text.
    expect(JSON.stringify(sent[0].args)).toBe(JSON.stringify(args));
  });
});
