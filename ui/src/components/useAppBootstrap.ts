// Start-up of the application root: runs initApp (unless the page's entry
// already has), subscribes to the events, starts the MCP context push,
// installs the global key handler and loads the panels' code once the window
// has painted; all of it ends when the root unmounts.
import { useEffect } from "react";

import { subscribeEvents } from "../bridge/events";
import { startMcpContextPush } from "../bridge/mcpContext";
import { handleGlobalKey } from "../shortcuts/keymap";
import { preloadPanels } from "./panels/lazyPanels";
import { whenIdleAfterFirstPaint } from "./panels/preloadable";
import { useAppStore } from "../store";
import { startAppOnce } from "../store/startOnce";

export function useAppBootstrap(): void {
  useEffect(() => {
    startAppOnce();
    const endEvents = subscribeEvents(useAppStore.getState);
    const endPush = startMcpContextPush(useAppStore);
    const onKey = (event: KeyboardEvent) => void handleGlobalKey(event, useAppStore.getState());
    window.addEventListener("keydown", onKey, true);
    const endPreload = whenIdleAfterFirstPaint(() => void preloadPanels());
    return () => {
      endPreload();
      window.removeEventListener("keydown", onKey, true);
      endPush();
      endEvents();
    };
  }, []);
}
