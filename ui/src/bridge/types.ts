// Records the back end sends and receives, with the field names of the wire.

export type Category =
  | "folder"
  | "image"
  | "video"
  | "audio"
  | "code"
  | "document"
  | "pdf"
  | "archive"
  | "executable"
  | "other";

export type SortKey = "name" | "modified" | "type" | "size";
export type SortDir = "asc" | "desc";
export type PaneId = "left" | "right";
export type ConflictStrategy = "rename" | "overwrite" | "skip";

export interface FileEntry {
  name: string;
  path: string;
  is_dir: boolean;
  is_symlink: boolean;
  is_hidden: boolean;
  is_system: boolean;
  is_readonly: boolean;
  size: number;
  modified_ms: number;
  created_ms: number;
  extension: string;
  category: Category;
}

export interface DirListing {
  path: string;
  parent: string | null;
  entries: FileEntry[];
  total_dirs: number;
  total_files: number;
  total_size: number;
  elapsed_us: number;
}

export interface Breadcrumb {
  label: string;
  path: string;
}

export interface RemoteListing {
  listing: DirListing;
  breadcrumbs: Breadcrumb[];
}

export interface StartupPath {
  path: string;
  select_path: string | null;
}

export interface DriveInfo {
  path: string;
  label: string;
  fs_type: string;
  drive_type: "removable" | "fixed" | "network" | "cdrom" | "ramdisk" | "unknown";
  total_bytes: number;
  free_bytes: number;
  used_bytes: number;
}

export interface QuickAccessItem {
  id: string;
  name: string;
  path: string;
  icon: string;
}

export interface SystemInfo {
  drives: DriveInfo[];
  quick_access: QuickAccessItem[];
  is_elevated: boolean;
  home_dir: string;
}

export interface DefaultExplorerStatus {
  is_default: boolean;
  current_exe: string;
  registered_command: string | null;
  is_installed_copy: boolean;
}

export interface ActivityItem {
  entry: FileEntry;
  parent_dir: string;
  folder_label: string;
  activity_ms: number;
  source: string;
}

export interface HomeActivity {
  downloads: ActivityItem[];
  recent_items: ActivityItem[];
  elapsed_ms: number;
}

export interface FolderItemCount {
  files: number;
  dirs: number;
}

export interface ClipboardFiles {
  paths: string[];
  cut: boolean;
}

export type OperationStatus = "queued" | "running" | "paused" | "completed" | "cancelled" | "error";

export interface Operation {
  id: string;
  kind: string;
  status: OperationStatus;
  [field: string]: unknown;
}

export interface IndexStatus {
  indexing: boolean;
  indexed_count: number;
  roots: string[];
  engine: string;
  last_indexed_ms: number | null;
  mft_available: boolean;
  [field: string]: unknown;
}

export interface SearchQuery {
  query: string;
  root: string | null;
  extension: string | null;
  use_regex: boolean;
  min_size: number | null;
  max_size: number | null;
  only_dirs: boolean;
  limit: number;
}

export interface SearchHit {
  name: string;
  path: string;
  parent: string;
  is_dir: boolean;
  size: number;
  modified_ms: number;
  extension: string;
  category: Category;
  score: number;
}

export interface SearchResult {
  items: SearchHit[];
  total_matches: number;
  indexed_count: number;
  engine: string;
  elapsed_us: number;
}

export interface CloudAccountStatus {
  provider: "gdrive" | "onedrive";
  connected: boolean;
  email: string | null;
  display_name: string | null;
  used_bytes: number;
  total_bytes: number;
  zero_trace: boolean;
  client_id_saved: string | null;
  redirect_uri: string;
  can_refresh: boolean;
  token_expired: boolean;
}

export interface MirtalStatus {
  connected: boolean;
  device: string | null;
  android_version: string | null;
  transport: string;
  base_url: string | null;
  total_bytes: number;
  used_bytes: number;
  free_bytes: number;
  file_count: number;
  adb_available: boolean;
  usb_devices: unknown[];
  wireless_devices: unknown[];
}

export interface PcShareConfig {
  enabled: boolean;
  write_enabled: boolean;
  scope_mode: "user_and_drives" | "custom_folders";
  allowed_folders: string[];
  include_cloud: boolean;
}

export interface PcShareStatus {
  running: boolean;
  pc_name: string;
  host: string | null;
  port: number;
  cert_sha256: string | null;
  config: PcShareConfig;
  recent_logs: unknown[];
}

export interface McpConfig {
  enabled: boolean;
  port: number;
  allow_write: boolean;
  allow_cloud_mobile: boolean;
  token: string;
}

export interface McpStatus {
  running: boolean;
  endpoint_url: string;
  config_file_path: string;
  registered_in_antigravity: boolean;
  config: McpConfig;
  tool_count: number;
  recent_logs: unknown[];
}

export interface McpUiContext {
  active_pane: PaneId;
  left_path: string;
  right_path: string;
  split_view: boolean;
  selected_paths: string[];
}

export interface FolderSizeUpdate {
  scan_id: string;
  root: string;
  path: string;
  size: number;
  file_count: number;
  dir_count: number;
  done: boolean;
}

export interface MirtalDownloadResult {
  transferred: number;
  freed: number;
  [field: string]: unknown;
}

export type CaseMode = "none" | "lower" | "upper" | "title";

export interface BulkRenameRule {
  find: string;
  replace: string;
  use_regex: boolean;
  case_sensitive: boolean;
  prefix: string;
  suffix: string;
  case_mode: CaseMode;
  numbering_start: number | null;
  numbering_pad: number;
  include_extension: boolean;
}

export interface BulkRenamePreviewRow {
  original_path: string;
  original_name: string;
  new_name: string;
  changed: boolean;
  conflict: boolean;
  error: string | null;
}

export interface BulkRenameResult {
  id: string;
  renamed_count: number;
}

export interface DuplicateFile {
  name: string;
  path: string;
  parent: string;
  size: number;
  modified_ms: number;
  extension: string;
  category: Category;
}

export interface DuplicateGroup {
  hash: string;
  size: number;
  wasted_bytes: number;
  /** Newest first. */
  files: DuplicateFile[];
}

export interface DuplicateReport {
  root: string;
  scanned_files: number;
  duplicate_groups: DuplicateGroup[];
  total_wasted_bytes: number;
  elapsed_ms: number;
}

export type PreviewKind = "image" | "video" | "audio" | "pdf" | "archive" | "text" | "markdown" | "binary";

export interface ArchiveEntry {
  name: string;
  size: number;
  compressed_size: number;
  is_dir: boolean;
}

export interface FilePreview {
  path: string;
  name: string;
  kind: PreviewKind;
  size: number;
  modified_ms: number;
  created_ms: number;
  mime: string;
  language: string | null;
  text_content: string | null;
  truncated: boolean;
  image_width: number | null;
  image_height: number | null;
  archive_entries: ArchiveEntry[] | null;
  stream_url: string | null;
}

export interface FileHashes {
  blake3: string;
  sha256: string;
  elapsed_ms: number;
}

export interface DiskUsageNode {
  name: string;
  path: string;
  size: number;
  file_count: number;
  dir_count: number;
  is_dir: boolean;
  percent: number;
  children: DiskUsageNode[];
}

export interface DiskUsageReport {
  root: string;
  total_size: number;
  total_files: number;
  total_dirs: number;
  elapsed_ms: number;
  children: DiskUsageNode[];
}

/** Records whose fields only the views that show them read. */
export type OpaqueRecord = Record<string, unknown>;
