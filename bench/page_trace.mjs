// The page's main-thread work per input, read from a trace of the renderer:
// for each slice that starts handling an input (a key's input event, an
// event's message handler), the top-level script, style, layout, paint and
// layerization slices from it to the end of the first frame that paints, without
// the waits in between. The load of the machine disturbs this less than the
// time to the paint.
const kFrameWork = new Set(["FunctionCall", "RunMicrotasks", "EventDispatch", "UpdateLayoutTree", "Layout", "PrePaint", "Paint", "Layerize"]);

/**
 * Input slices: a key's "input" event, and the event socket's message handler
 * (not the benchmarks' own paint clocks, message channels whose port1 handler
 * runs after each paint).
 */
export const inputEvent = (slice) => slice.name === "EventDispatch" && slice.args?.data?.type === "input";
export const socketMessage = (slice) => {
  const name = slice.args?.data?.functionName ?? "";
  return slice.name === "FunctionCall" && /onmessage$/.test(name) && !/port1\.onmessage$/.test(name);
};

/** Runs `drive()` under a trace and returns the milliseconds of work of each input that `isStart` picks. */
export async function mainThreadWork(context, page, drive, isStart) {
  const cdp = await context.newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", (message) => events.push(...message.value));
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", { transferMode: "ReportEvents", traceConfig: { includedCategories: ["devtools.timeline"] } });
  await drive();
  await cdp.send("Tracing.end");
  await complete;
  await cdp.detach();
  const main = events.find((event) => event.name === "thread_name" && event.args?.name === "CrRendererMain");
  const slices = events
    .filter((event) => event.ph === "X" && event.pid === main.pid && event.tid === main.tid)
    .sort((a, b) => a.ts - b.ts);
  const work = [];
  for (const start of slices.filter(isStart)) {
    // The frame that shows it is the first one after it that paints: a frame
    // already under way when the input came may have nothing to paint.
    const paint = slices.find((slice) => slice.name === "Paint" && slice.ts > start.ts);
    const frameEnd = paint && slices.find((slice) => slice.name === "Layerize" && slice.ts > paint.ts);
    if (!frameEnd) continue;
    let covered = 0;
    let ms = 0;
    for (const slice of slices) {
      if (slice.ts < start.ts || slice.ts > frameEnd.ts || slice.ts < covered || !kFrameWork.has(slice.name)) continue;
      covered = slice.ts + slice.dur;
      ms += slice.dur / 1000;
    }
    work.push(ms);
  }
  return work;
}
