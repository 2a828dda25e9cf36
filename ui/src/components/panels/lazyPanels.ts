// Dialogs, panels and menus: loaded once the window has painted and is idle
// (or on first use if that comes sooner), each mounted only while its store
// field is set, in this order; a panel kept drawn is mounted hidden as soon
// as the page is idle with its code loaded, and its field only shows it.
import type { AppState } from "../../store";
import { nextIdle, preloadable, type Preloadable } from "./preloadable";

/** What the root hands every panel: its name and whether its field is set. */
export interface LazyPanelProps {
  name: string;
  open: boolean;
}

export interface LazyPanel {
  name: string;
  isOpen: (state: AppState) => boolean;
  code: Preloadable<LazyPanelProps>;
  keptDrawn?: boolean;
}

export const kLazyPanels: LazyPanel[] = [
  {
    name: "ContextMenu",
    isOpen: (s) => s.contextMenu !== null,
    code: preloadable(() => import("../contextmenu/ContextMenu")),
  },
  {
    name: "CommandPalette",
    isOpen: (s) => s.commandPaletteOpen,
    code: preloadable(() => import("../palette/CommandPalette")),
    keptDrawn: true,
  },
  {
    name: "InstantSearchModal",
    isOpen: (s) => s.searchModalOpen,
    code: preloadable(() => import("../search/InstantSearchModal")),
  },
  {
    name: "QuickLookModal",
    isOpen: (s) => s.quickLookPath !== null,
    code: preloadable(() => import("../quicklook/QuickLookModal")),
  },
  {
    name: "OperationsDrawer",
    isOpen: (s) => s.operationsDrawerOpen,
    code: preloadable(() => import("../operations/OperationsDrawer")),
  },
  {
    name: "BulkRenameModal",
    isOpen: (s) => s.bulkRenamePaths !== null,
    code: preloadable(() => import("../rename/BulkRenameModal")),
  },
  {
    name: "DiskUsageModal",
    isOpen: (s) => s.diskUsageRoot !== null,
    code: preloadable(() => import("../analysis/DiskUsageModal")),
  },
  {
    name: "DuplicatesModal",
    isOpen: (s) => s.duplicatesModalRoot !== null,
    code: preloadable(() => import("../analysis/DuplicatesModal")),
  },
  {
    name: "CloudConnectModal",
    isOpen: (s) => s.cloudConnectModalProvider !== null,
    code: preloadable(() => import("../connect/CloudConnectModal")),
  },
  {
    name: "MirtalConnectModal",
    isOpen: (s) => s.mirtalModalOpen,
    code: preloadable(() => import("../connect/MirtalConnectModal")),
  },
  {
    name: "DefaultExplorerModal",
    isOpen: (s) => s.defaultExplorerModalOpen,
    code: preloadable(() => import("../connect/DefaultExplorerModal")),
  },
  {
    name: "AntigravityMcpModal",
    isOpen: (s) => s.mcpModalOpen,
    code: preloadable(() => import("../connect/AntigravityMcpModal")),
  },
];

// The inspector beside the panes: shown with a selection.
export const kInspectorCode = preloadable(() => import("../details/DetailsPanel"));

/** Settles once the code of every panel kept drawn is loaded and the page is idle after it. */
export async function keptPanelsLoaded(): Promise<void> {
  await Promise.all(kLazyPanels.filter((panel) => panel.keptDrawn).map((panel) => panel.code.preload()));
  await nextIdle();
}

// Loads every panel's code, one piece in each idle moment of the page, so that
// a key typed meanwhile waits at most for the one piece being read.
export async function preloadPanels(): Promise<void> {
  for (const code of [kInspectorCode, ...kLazyPanels.map((panel) => panel.code)]) {
    await nextIdle();
    await code.preload();
  }
}
