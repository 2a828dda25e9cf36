// Start-up of the application root: runs initApp, subscribes to the events and
// starts the MCP context push; all of it ends when the root unmounts.
import { useEffect } from "react";

import { subscribeEvents } from "../bridge/events";
import { startMcpContextPush } from "../bridge/mcpContext";
import { useAppStore } from "../store";

let started = false;

export function useAppBootstrap(): void {
  useEffect(() => {
    // initApp runs once per page load, even when effects run twice.
    if (!started) {
      started = true;
      void useAppStore.getState().initApp();
    }
    const endEvents = subscribeEvents(useAppStore.getState);
    const endPush = startMcpContextPush(useAppStore);
    return () => {
      endPush();
      endEvents();
    };
  }, []);
}
