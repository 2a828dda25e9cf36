import { describe, expect, it } from "vitest";

import { isPinComplete, phoneRequest, pinDigits } from "./phoneForm";

describe("the phone form", () => {
  it.each([
    ["12-34 56", "123456"],
    ["1234567890", "12345678"],
    ["abc", ""],
  ])("the PIN %j keeps %j", (typed, kept) => {
    expect(pinDigits(typed)).toBe(kept);
  });

  it("needs at least four digits", () => {
    expect(isPinComplete("123")).toBe(false);
    expect(isPinComplete("1234")).toBe(true);
  });

  it.each([
    {
      what: "USB sends the chosen serial and no host",
      args: ["usb", "192.168.49.1", 8787, "R5C", " 123456 "] as const,
      want: { mode: "usb", host: null, port: 8787, serial: "R5C", pin: "123456" },
    },
    {
      what: "wireless sends the trimmed host, no serial, and 8787 for an empty port",
      args: ["wireless", " 10.0.0.7 ", 0, "R5C", "1234"] as const,
      want: { mode: "wireless", host: "10.0.0.7", port: 8787, serial: null, pin: "1234" },
    },
  ])("$what", ({ args, want }) => {
    expect(phoneRequest(args[0], args[1], args[2], args[3], args[4])).toEqual(want);
  });
});
