// The web edition on a phone that turns: opened upright, it asks for a turn over a paused game;
// turned, the game lays itself out for the landscape page and plays on; held upright in play, it
// stops again and comes back where it was. A tap asks for full screen and the landscape lock,
// and the browser's refusals are no page errors.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launch, serve } from "./cdp.mjs";
import { Page, centre, pageDir, shotDir, sleep, withTexture } from "./page.mjs";
import { decodePng } from "./png.mjs";

const upright = { name: "upright", width: 360, height: 800, scale: 3 };
const turned = { name: "turned", width: 800, height: 360, scale: 3 };

// A browser that refuses both requests, as a phone's browser outside an installed app may.
const refusals = `(() => {
  window.carcareAsked = [];
  Element.prototype.requestFullscreen = function () {
    carcareAsked.push("fullscreen");
    return Promise.reject(new TypeError("full screen refused"));
  };
  ScreenOrientation.prototype.lock = function (o) {
    carcareAsked.push("lock " + o);
    return Promise.reject(new DOMException("lock refused", "NotSupportedError"));
  };
})();`;

async function rotate(page, vp) {
  page.vp = vp;
  await page.browser.page("Emulation.setDeviceMetricsOverride", { width: vp.width, height: vp.height,
    deviceScaleFactor: vp.scale, mobile: true,
    screenOrientation: vp.width > vp.height ? { type: "landscapePrimary", angle: 90 } : { type: "portraitPrimary", angle: 0 } });
}

const frames = (page) => page.eval("Module.ccall('carcare_web_frames', 'number', [], [])");
const turnShown = (page) => page.eval("getComputedStyle(document.getElementById('turn')).display !== 'none'");

// Held upright: the turn-me picture covers the page and no frame is drawn under it.
async function expectTurnMe(page, label) {
  await page.until(`${label}: the turn-me picture`, () => turnShown(page));
  const box = await page.eval("JSON.stringify(document.getElementById('turn').getBoundingClientRect())");
  const { width, height } = JSON.parse(box);
  assert.deepEqual([width, height], [page.vp.width, page.vp.height], `${label}: the picture covers the page`);
  const at = await frames(page);
  await sleep(500);
  assert.equal(await frames(page), at, `${label}: the game is paused`);
  assert.equal(await page.eval("Module.ccall('carcare_web_music', 'number', [], [])"), 0, `${label}: no music`);
  const { data } = await page.browser.page("Page.captureScreenshot", { format: "png" });
  const bytes = Buffer.from(data, "base64");
  writeFileSync(join(shotDir, `${page.vp.name}-${label}.png`), bytes);
  // The phone's own dark blue is drawn in the middle of the page.
  const img = decodePng(bytes);
  let phone = 0;
  for (let y = img.height * 0.3; y < img.height * 0.7; y += 5) for (let x = img.width * 0.3; x < img.width * 0.7; x += 5) {
    const i = (Math.floor(y) * img.width + Math.floor(x)) * 4;
    if (Math.abs(img.rgba[i] - 0x1d) < 12 && Math.abs(img.rgba[i + 1] - 0x4f) < 12 && Math.abs(img.rgba[i + 2] - 0x7a) < 12) phone++;
  }
  assert.ok(phone > 100, `${label}: the phone is drawn (${phone} samples)`);
}

// No black bars: the page's edges show the station, not the clear colour.
function expectNoBars(img, label) {
  for (const [x0, y0, w, h] of [[0, 0, 6, img.height], [img.width - 6, 0, 6, img.height], [0, 0, img.width, 6], [0, img.height - 6, img.width, 6]]) {
    let black = 0, n = 0;
    for (let y = y0; y < y0 + h; y += 3) for (let x = x0; x < x0 + w; x += 3) {
      const i = (y * img.width + x) * 4;
      if (img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2] < 24) black++;
      n++;
    }
    assert.ok(black < n * 0.2, `${label}: black along the edge at ${x0},${y0} (${black} of ${n})`);
  }
}

// Turned: the canvas takes the whole page at the device's pixels and the world its shape.
async function expectLaidOut(page, texture, label) {
  await page.until(`${label}: the picture to go`, async () => !(await turnShown(page)));
  const at = await frames(page);
  await page.until(`${label}: frames again`, async () => (await frames(page)) > at + 5, 5000);
  const canvas = JSON.parse(await page.eval(`(() => { const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
    return JSON.stringify([c.width, c.height, r.width, r.height]); })()`));
  const { width, height, scale } = page.vp;
  assert.deepEqual(canvas, [width * scale, height * scale, width, height], `${label}: the canvas fills the page`);
  const { scene, node } = await page.settled(texture);
  assert.ok(Math.abs(scene.size[0] / scene.size[1] - width / height) < 0.01, `${label}: the world takes the page's shape (${scene.size})`);
  const img = await page.shot(label);
  page.expectNode(img, scene, node, label);
  expectNoBars(img, label);
  return { scene, node };
}

test("upright the page asks for a turn over a paused game; turned, it lays itself out and plays on", { timeout: 240000 }, async () => {
  mkdirSync(shotDir, { recursive: true });
  const server = await serve(pageDir);
  const browser = await launch();
  try {
    const page = new Page(browser, server.url, upright);
    await browser.page("Page.addScriptToEvaluateOnNewDocument", { source: refusals });
    await page.open();
    await expectTurnMe(page, "launch");

    await rotate(page, turned);
    let { scene, node } = await expectLaidOut(page, "play1.png", "start");
    assert.equal(await page.scene(), "StartScene");
    await page.tap(scene, centre(node));
    await page.settled("set3.png");
    await page.until("the tap's requests", async () => (await page.eval("carcareAsked.length")) >= 2, 5000);
    assert.deepEqual(await page.eval("[...new Set(carcareAsked)]"), ["fullscreen", "lock landscape"]);

    // Upright with the series up, then turned back: the same cards, laid out again, and a
    // series still leads to car selection.
    await rotate(page, upright);
    await expectTurnMe(page, "in-play");
    await rotate(page, turned);
    // The cards are covered by their cars; the title above them is not.
    ({ scene } = await expectLaidOut(page, "loadingtitle.png", "series"));
    assert.equal(await page.scene(), "StartScene");
    await page.tap(scene, centre(withTexture(scene, "set3.png")[0]));
    await page.until("car selection", async () => (await page.scene()) === "SelectCarScene");
    await page.settled("selectcar.png");
    assert.deepEqual(page.errors, [], "no errors in the browser console");
  } finally {
    browser.close();
    server.close();
  }
});

// A window taller than wide with no touch screen to turn is a desktop's: no picture, and the game
// plays in its 4:3 box with the station drawn around it.
test("a tall window without touch plays in the 4:3 box, with no turn-me picture", { timeout: 120000 }, async () => {
  mkdirSync(shotDir, { recursive: true });
  const server = await serve(pageDir);
  const browser = await launch();
  try {
    const page = new Page(browser, server.url, { name: "tall-desktop", width: 600, height: 800, scale: 1 });
    await page.open();
    await expectTurnMe(page, "touch");
    await browser.page("Emulation.setTouchEmulationEnabled", { enabled: false });
    await page.until("the picture to go", async () => !(await turnShown(page)));
    const { scene } = await page.settled("play1.png", 60000);
    assert.deepEqual(scene.size, [480, 360], "the 4:3 box");
    expectNoBars(await page.shot("start"), "tall window");
    const at = await frames(page);
    await page.until("frames", async () => (await frames(page)) > at + 5, 5000);
    assert.deepEqual(page.errors, [], "no errors in the browser console");
  } finally {
    browser.close();
    server.close();
  }
});
