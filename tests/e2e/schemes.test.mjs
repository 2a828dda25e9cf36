// The data schemes through the loopback bridge: a grid thumbnail of a fixture
// image loads in the page, and the stream address of a video preview serves
// byte ranges from the same table of origins the page reads.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { deflateSync } from "node:zlib";

import { makeFixture, openBrowser, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = kCrcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

// An RGB PNG of `width` x `height` with a colour gradient.
function png(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = [];
  for (let y = 0; y < height; ++y) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; ++x) row.set([x * 4, y * 4, 128], 1 + x * 3);
    rows.push(row);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(rows))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

describe("data schemes over the loopback bridge", () => {
  const movie = Buffer.alloc(300_000, 7);
  let fixture;
  let bridge;
  let browser;

  before(async () => {
    fixture = await makeFixture({ "fotos/paisaje.png": png(60, 40), "fotos/clip.mp4": movie }, { privateHome: true });
    bridge = await startBridge(["T:\\fotos"], fixture.drives);
    browser = await openBrowser();
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("a grid thumbnail of an image loads from the thumbnail scheme", async () => {
    const page = browser.page;
    await page.goto(bridge.url);
    await page.getByTitle("Vista Cuadrícula con Miniaturas", { exact: true }).click();
    const image = page.locator('[data-testid="pane-left"] [data-path="T:\\\\fotos\\\\paisaje.png"] img');
    await image.waitFor({ state: "attached", timeout: kTimeoutMs });
    const src = await image.getAttribute("src");
    assert.equal(src, `${bridge.origin}/scheme/olvane-thumb/thumb?path=${encodeURIComponent("T:\\fotos\\paisaje.png")}`);
    await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await image.elementHandle(), {
      timeout: kTimeoutMs,
    });
    // Fitted into 320 x 320: enlarged, aspect kept.
    assert.deepEqual(await image.evaluate((img) => [img.naturalWidth, img.naturalHeight]), [320, 213]);
  });

  test("a video preview streams byte ranges from its stream address", async () => {
    const authorization = { Authorization: `Bearer ${bridge.token}` };
    const reply = await (
      await fetch(`${bridge.origin}/ipc/get_file_preview`, {
        method: "POST",
        headers: { ...authorization, "Content-Type": "application/json" },
        body: JSON.stringify({ path: "T:\\fotos\\clip.mp4" }),
      })
    ).json();
    assert.equal(reply.ok.kind, "video");
    assert.equal(reply.ok.stream_url, `${bridge.origin}/scheme/olvane-file/file?path=T%3A%5Cfotos%5Cclip%2Emp4`);
    const part = await fetch(reply.ok.stream_url, { headers: { ...authorization, Range: "bytes=299990-" } });
    assert.equal(part.status, 206);
    assert.equal(part.headers.get("content-range"), "bytes 299990-299999/300000");
    assert.deepEqual(Buffer.from(await part.arrayBuffer()), movie.subarray(299990));
  });
});
