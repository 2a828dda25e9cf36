// Dialogs, panels and menus: loaded on first use, each mounted only while its
// store field is set, in this order.
import { lazy, type ComponentType } from "react";

import type { AppState } from "../../store";

export interface LazyPanel {
  name: string;
  isOpen: (state: AppState) => boolean;
  Component: ComponentType<{ name: string }>;
}

export const kLazyPanels: LazyPanel[] = [
  {
    name: "ContextMenu",
    isOpen: (s) => s.contextMenu !== null,
    Component: lazy(() => import("../contextmenu/ContextMenu")),
  },
  {
    name: "CommandPalette",
    isOpen: (s) => s.commandPaletteOpen,
    Component: lazy(() => import("../palette/CommandPalette")),
  },
  {
    name: "InstantSearchModal",
    isOpen: (s) => s.searchModalOpen,
    Component: lazy(() => import("../search/InstantSearchModal")),
  },
  {
    name: "QuickLookModal",
    isOpen: (s) => s.quickLookPath !== null,
    Component: lazy(() => import("../quicklook/QuickLookModal")),
  },
  {
    name: "OperationsDrawer",
    isOpen: (s) => s.operationsDrawerOpen,
    Component: lazy(() => import("../operations/OperationsDrawer")),
  },
  {
    name: "BulkRenameModal",
    isOpen: (s) => s.bulkRenamePaths !== null,
    Component: lazy(() => import("../rename/BulkRenameModal")),
  },
  {
    name: "DiskUsageModal",
    isOpen: (s) => s.diskUsageRoot !== null,
    Component: lazy(() => import("../analysis/DiskUsageModal")),
  },
  {
    name: "DuplicatesModal",
    isOpen: (s) => s.duplicatesModalRoot !== null,
    Component: lazy(() => import("../analysis/DuplicatesModal")),
  },
  {
    name: "CloudConnectModal",
    isOpen: (s) => s.cloudConnectModalProvider !== null,
    Component: lazy(() => import("../connect/CloudConnectModal")),
  },
  {
    name: "MirtalConnectModal",
    isOpen: (s) => s.mirtalModalOpen,
    Component: lazy(() => import("../connect/MirtalConnectModal")),
  },
  {
    name: "DefaultExplorerModal",
    isOpen: (s) => s.defaultExplorerModalOpen,
    Component: lazy(() => import("../connect/DefaultExplorerModal")),
  },
  {
    name: "AntigravityMcpModal",
    isOpen: (s) => s.mcpModalOpen,
    Component: lazy(() => import("../connect/AntigravityMcpModal")),
  },
];
