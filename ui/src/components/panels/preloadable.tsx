// A component whose code is loaded on first use, or earlier by `preload`.
// Once the code is in, it renders directly: a lazy component would still
// suspend on its first render and its Suspense boundary would hold the reveal
// back, so an opening right after the preload would not be painted at once.
import { lazy, type ComponentType } from "react";

export interface Preloadable<P extends object> {
  Component: ComponentType<P>;
  preload: () => Promise<void>;
}

export function preloadable<P extends object>(load: () => Promise<{ default: ComponentType<P> }>): Preloadable<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<{ default: ComponentType<P> }> | null = null;
  const loadOnce = () => {
    loading ??= load().then((module) => {
      loaded = module.default;
      return module;
    });
    return loading;
  };
  const Lazy = lazy(loadOnce);
  function Component(props: P) {
    const Loaded = loaded;
    return Loaded ? <Loaded {...props} /> : <Lazy {...props} />;
  }
  const preload = () =>
    loadOnce().then(
      () => undefined,
      // A failed early load is retried by the first real use, which shows its error.
      () => {
        loading = null;
      },
    );
  return { Component, preload };
}

// Runs `work` once the page is idle after its first paint, so that loading
// ahead never delays the window's first frame. WebKit has no idle callback,
// hence the timer.
export function whenIdleAfterFirstPaint(work: () => void): () => void {
  let cancelled = false;
  let idle = 0;
  const run = () => {
    if (!cancelled) work();
  };
  const frame = requestAnimationFrame(() => {
    idle = typeof requestIdleCallback === "function" ? requestIdleCallback(run, { timeout: 2000 }) : window.setTimeout(run, 200);
  });
  return () => {
    cancelled = true;
    cancelAnimationFrame(frame);
    if (typeof cancelIdleCallback === "function") cancelIdleCallback(idle);
    else clearTimeout(idle);
  };
}

/** Settles when the page is next idle (WebKit, without an idle callback: after a short timer). */
export function nextIdle(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestIdleCallback === "function") requestIdleCallback(() => resolve(), { timeout: 2000 });
    else window.setTimeout(resolve, 50);
  });
}
