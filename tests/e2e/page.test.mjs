// The page as the loopback bridge serves it, driven in a real browser.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { openBrowser, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;

async function textOf(page, testId) {
  const element = page.getByTestId(testId);
  await element.waitFor({ timeout: kTimeoutMs });
  return element.textContent();
}

describe("page served by the loopback bridge", () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  describe("started without arguments", () => {
    let bridge;
    before(async () => {
      bridge = await startBridge();
      await browser.page.goto(bridge.url);
    });
    after(async () => {
      await bridge?.stop();
    });

    test("the page is titled Olvane and hides the token", async () => {
      assert.equal(await browser.page.title(), "Olvane");
      await textOf(browser.page, "pane-path-left");
      assert.equal(new URL(browser.page.url()).searchParams.has("t"), false);
    });

    test("the start-up path is the home page", async () => {
      assert.equal(await textOf(browser.page, "pane-path-left"), "olvane://home");
    });

    test("open-external-path opens a new tab in the active pane", async () => {
      // A pane draws its own tab strip in split view.
      await browser.page.getByTitle("Panel Dual / Vista dividida (F3)").click();
      const shown = browser.page.locator('[data-testid="tabs-left"] [data-tab-path="C:\\\\y"]');
      // The event socket may still be connecting: send again until one arrives.
      for (let attempt = 0; attempt < 40 && (await shown.count()) === 0; ++attempt) {
        await bridge.emit("open-external-path", { path: "C:\\y", select_path: null });
        await shown.first().waitFor({ timeout: 250 }).catch(() => {});
      }
      assert.equal(await shown.count(), 1);
      assert.equal(await textOf(browser.page, "pane-path-left"), "C:\\y");
    });

    test("requests without the right token are refused", async () => {
      const cases = [
        { name: "page with a wrong token", url: `${bridge.origin}/?t=wrong`, init: {} },
        {
          name: "command with a wrong bearer",
          url: `${bridge.origin}/ipc/take_startup_path`,
          init: { method: "POST", headers: { Authorization: "Bearer wrong" }, body: "{}" },
        },
        {
          name: "command without credentials",
          url: `${bridge.origin}/ipc/take_startup_path`,
          init: { method: "POST", body: "{}" },
        },
        {
          name: "event injection with a wrong bearer",
          url: `${bridge.origin}/test/emit`,
          init: {
            method: "POST",
            headers: { Authorization: "Bearer wrong" },
            body: '{"event":"open-external-path","payload":{"path":"C:\\\\z","select_path":null}}',
          },
        },
      ];
      for (const c of cases) {
        const response = await fetch(c.url, c.init);
        assert.ok([401, 403].includes(response.status), `${c.name}: status ${response.status}`);
      }
    });
  });

  describe("started with a file to select", () => {
    let bridge;
    before(async () => {
      bridge = await startBridge(["/select,C:\\x\\a.txt"]);
    });
    after(async () => {
      await bridge?.stop();
    });

    test("the page opens the file's folder", async () => {
      const page = await browser.context.newPage();
      await page.goto(bridge.url);
      await page.waitForFunction(
        () => document.querySelector('[data-testid="pane-path-left"]')?.textContent === "C:\\x",
        null,
        { timeout: kTimeoutMs },
      );
      await page.close();
    });
  });
});
