import { describe, expect, it } from "vitest";

import {
  formatBytes,
  formatCount,
  formatCounted,
  formatDate,
  formatElapsed,
  formatRelativeTime,
  formatRemaining,
  formatSpeed,
} from "./format";

describe("formatBytes", () => {
  it.each([
    [0, undefined, "0 B"],
    [-5, undefined, "0 B"],
    [Number.NaN, undefined, "0 B"],
    [Number.POSITIVE_INFINITY, undefined, "0 B"],
    [0.5, undefined, "1 B"],
    [1023, undefined, "1023 B"],
    [1024, undefined, "1.0 KB"],
    [1536, undefined, "1.5 KB"],
    [1536, 2, "1.50 KB"],
    [1_048_576, undefined, "1.0 MB"],
    [5 * 1024 ** 3, 0, "5 GB"],
    [2048 * 1024 ** 5, undefined, "2048.0 PB"],
  ])("%s with %s decimals -> %s", (size, decimals, text) => {
    expect(formatBytes(size, decimals)).toBe(text);
  });
});

describe("formatCount", () => {
  // Spanish grouping, four-digit numbers included, whatever the runtime's locale.
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1.000"],
    [10000, "10.000"],
    [1234567, "1.234.567"],
  ])("%d reads %s", (count, text) => expect(formatCount(count)).toBe(text));

  it.each([
    [0, "0 archivos"],
    [1, "1 archivo"],
    [2, "2 archivos"],
    [10000, "10.000 archivos"],
  ])("%d files read %s", (count, text) => expect(formatCounted(count, "archivo", "archivos")).toBe(text));
});

describe("formatSpeed", () => {
  it.each([
    [null, "—"],
    [0, "—"],
    [-1, "—"],
    [2 * 1024 * 1024, "2.0 MB/s"],
    [512, "512 B/s"],
  ])("%s -> %s", (speed, text) => {
    expect(formatSpeed(speed)).toBe(text);
  });
});

describe("formatRemaining", () => {
  it.each([
    [Number.NaN, "—"],
    [0, "—"],
    [-3, "—"],
    [59.2, "60s"],
    [1, "1s"],
    [61, "1m 1s"],
    [3599, "59m 59s"],
    [3725, "1h 2m"],
  ])("%s -> %s", (seconds, text) => {
    expect(formatRemaining(seconds)).toBe(text);
  });
});

describe("formatRelativeTime", () => {
  const now = Date.UTC(2024, 5, 15, 12, 0, 0);
  const minute = 60_000;
  const hour = 60 * minute;
  const day = 24 * hour;
  it.each([
    [0, "—"],
    [-1, "—"],
    [now - 59_999, "Ahora"],
    [now + hour, "Ahora"],
    [now - minute, "Hace 1 min"],
    [now - 59 * minute, "Hace 59 min"],
    [now - hour, "Hace 1 h"],
    [now - 23 * hour - 59 * minute, "Hace 23 h"],
    [now - day, "Ayer"],
    [now - 2 * day + 1, "Ayer"],
    [now - 2 * day, "Hace 2 días"],
    [now - 6 * day, "Hace 6 días"],
    [now - 7 * day, formatDate(now - 7 * day)],
  ])("%s -> %s", (ms, text) => {
    expect(formatRelativeTime(ms, now)).toBe(text);
  });
});

describe("formatDate", () => {
  it("writes a missing time as a dash and a real one with its year and minutes", () => {
    expect(formatDate(null)).toBe("—");
    expect(formatDate(0)).toBe("—");
    const text = formatDate(Date.UTC(2024, 0, 31, 18, 5));
    expect(text).toContain("2024");
    expect(text).toMatch(/\d{2}:05/);
  });
});

describe("formatElapsed", () => {
  it.each([
    [0, "0 µs"],
    [999, "999 µs"],
    [1000, "1.0 ms"],
    [1500, "1.5 ms"],
    [999_949, "999.9 ms"],
    [2_345_678, "2.35 s"],
  ])("%s -> %s", (micros, text) => {
    expect(formatElapsed(micros)).toBe(text);
  });
});
