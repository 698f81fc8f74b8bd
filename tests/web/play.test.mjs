// The web edition in headless Chromium, played by touch only: launch, car selection,
// refuelling and the manual wash (one finger, then two at once), at a 3:2 and a 20:9 screen.
// Every screen is photographed and checked against the scene the page reports: the picture is
// not blank and the screen's key node shows its own picture where the dump puts it. The music
// switch is turned off and must still be off after a reload; the console must stay free of errors.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "./cdp.mjs";
import { decodePng } from "./png.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pageDir = join(root, "build/web");
const packDir = join(root, "build/web-pack");
const shotDir = join(root, "build/web-shots");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Visible nodes only: a hidden parent hides its children.
function nodes(scene, pred, out = []) {
  if (!scene || !scene.visible) return out;
  if (pred(scene)) out.push(scene);
  for (const c of scene.children || []) nodes(c, pred, out);
  return out;
}
const withTexture = (scene, name) => nodes(scene, (n) => n.texture === name);
const centre = (n) => [n.world[0] + n.world[2] / 2, n.world[1] + n.world[3] / 2];

class Page {
  constructor(browser, url, vp) {
    Object.assign(this, { browser, url, vp, errors: [], sceneLogs: 0 });
    browser.on((method, p) => {
      if (method === "Runtime.consoleAPICalled") {
        const text = p.args.map((a) => a.value ?? a.description ?? "").join(" ");
        if (p.type === "error" || p.type === "assert") this.errors.push(`console.${p.type}: ${text}`);
        if (text.startsWith("carcare-scene ")) this.sceneLogs++;
      } else if (method === "Runtime.exceptionThrown") {
        this.errors.push("exception: " + (p.exceptionDetails.exception?.description || p.exceptionDetails.text));
      } else if (method === "Log.entryAdded" && p.entry.level === "error") {
        this.errors.push(`log: ${p.entry.text} ${p.entry.url || ""}`);
      }
    });
  }
  eval(expression) {
    return this.browser.page("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true })
      .then((r) => r.result.value);
  }
  async open() {
    const { page } = this.browser;
    await page("Runtime.enable");
    await page("Log.enable");
    await page("Page.enable");
    await page("Emulation.setDeviceMetricsOverride", { width: this.vp.width, height: this.vp.height,
      deviceScaleFactor: this.vp.scale, mobile: true });
    await page("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    await page("Page.navigate", { url: this.url });
    await this.ready();
  }
  async reload() {
    // Marks the old document, so the new one is not mistaken for it before the reload begins.
    await this.eval("window.carcareBeforeReload = true");
    await this.browser.page("Page.reload", { ignoreCache: true });
    await this.ready();
  }
  async ready() {
    await this.until("the page to start", async () => {
      try {
        return (await this.eval("!window.carcareBeforeReload && typeof carcareDumpScene === 'function' && typeof Module !== 'undefined' && !!Module.calledRun")) || null;
      } catch (e) {
        // A question asked while the page navigates is dropped with the old document: ask again.
        if (/navigated or closed|context was destroyed|Cannot find context/.test(String(e.message))) return null;
        throw e;
      }
    }, 60000);
  }
  async dump() {
    const json = await this.eval("carcareDumpScene()");
    return json && json !== "null" ? JSON.parse(json) : null;
  }
  async until(what, check, timeout = 20000) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      last = await check();
      if (last) return last;
      await sleep(150);
    }
    assert.fail(`timed out waiting for ${what}`);
  }
  // The first visible node with this picture (or that `pred` picks), once it has stopped moving.
  async settled(texture, timeout = 20000, pred = (n) => n.texture === texture) {
    let before = null;
    return this.until(`${texture} on screen`, async () => {
      const scene = await this.dump();
      const n = scene && nodes(scene, (m) => pred(m) && m.world[2] > 0)[0];
      const key = n && JSON.stringify([n.world, n.opacity]);
      const still = key && key === before;
      before = key;
      return still ? { scene, node: n } : null;
    }, timeout);
  }
  // Design points (origin bottom-left) to CSS pixels (origin top-left).
  css(scene, [x, y]) {
    return { x: (x / scene.size[0]) * this.vp.width, y: this.vp.height - (y / scene.size[1]) * this.vp.height };
  }
  touch(type, points) {
    return this.browser.page("Input.dispatchTouchEvent", { type, touchPoints: points });
  }
  async tap(scene, at) {
    const p = this.css(scene, at);
    await this.touch("touchStart", [{ ...p, id: 1 }]);
    await sleep(50);
    await this.touch("touchEnd", []);
  }
  // Fingers move together from their starts by `by` (design points), one step a frame.
  // `midway` runs halfway, with the fingers still down.
  async stroke(scene, starts, by, steps, midway = async () => {}) {
    const at = (i) => starts.map((s, k) => ({ ...this.css(scene, [s[0] + (by[0] * i) / steps, s[1] + (by[1] * i) / steps]), id: k + 1 }));
    for (let k = 1; k <= starts.length; k++) await this.touch("touchStart", at(0).slice(0, k));
    for (let i = 1; i <= steps; i++) {
      await sleep(16);
      await this.touch("touchMove", at(i));
      if (i === steps >> 1) await midway();
    }
    await this.touch("touchEnd", []);
  }
  async shot(name) {
    const { data } = await this.browser.page("Page.captureScreenshot", { format: "png" });
    const bytes = Buffer.from(data, "base64");
    writeFileSync(join(shotDir, `${this.vp.name}-${name}.png`), bytes);
    const img = decodePng(bytes);
    assert.equal(img.width, Math.round(this.vp.width * this.vp.scale), `${name}: screenshot at the device's pixels`);
    // Not blank: many colours and real contrast over a grid of samples.
    const colours = new Set();
    let sum = 0, sum2 = 0, count = 0;
    for (let y = 0; y < img.height; y += 7) for (let x = 0; x < img.width; x += 7) {
      const i = (y * img.width + x) * 4, [r, g, b] = img.rgba.subarray(i, i + 3);
      colours.add((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
      const l = 0.3 * r + 0.59 * g + 0.11 * b;
      sum += l; sum2 += l * l; count++;
    }
    const spread = Math.sqrt(sum2 / count - (sum / count) ** 2);
    assert.ok(colours.size > 40 && spread > 12, `${name}: screenshot looks blank (${colours.size} colours, spread ${spread.toFixed(1)})`);
    return img;
  }
  // The node's own picture must be what the screenshot shows inside the node's box.
  expectNode(img, scene, node, label) {
    const tex = decodePng(readFileSync(join(packDir, node.texture)));
    const s = img.width / scene.size[0];
    const [wx, wy, ww, wh] = node.world;
    let diff = 0, n = 0;
    for (let ty = 0; ty < tex.height; ty += 2) for (let tx = 0; tx < tex.width; tx += 2) {
      const ti = (ty * tex.width + tx) * 4;
      if (tex.rgba[ti + 3] < 250) continue;
      const px = Math.floor((wx + ((tx + 0.5) / tex.width) * ww) * s);
      const py = Math.floor(img.height - (wy + wh - ((ty + 0.5) / tex.height) * wh) * s);
      if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
      const ii = (py * img.width + px) * 4;
      diff += Math.abs(img.rgba[ii] - tex.rgba[ti]) + Math.abs(img.rgba[ii + 1] - tex.rgba[ti + 1]) + Math.abs(img.rgba[ii + 2] - tex.rgba[ti + 2]);
      n += 3;
    }
    assert.ok(n > 50, `${label}: ${node.texture} has no opaque part on screen`);
    const mean = diff / n;
    assert.ok(mean < 30, `${label}: ${node.texture} is not drawn where the scene dump puts it (mean difference ${mean.toFixed(1)})`);
  }
}

function regionDifference(a, b, scene, box) {
  const s = a.width / scene.size[0];
  let diff = 0, n = 0;
  for (let y = Math.floor(a.height - (box[1] + box[3]) * s); y < a.height - box[1] * s; y += 3)
    for (let x = Math.floor(box[0] * s); x < (box[0] + box[2]) * s; x += 3) {
      if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
      const i = (y * a.width + x) * 4;
      diff += Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]);
      n += 3;
    }
  return diff / n;
}

const viewports = [
  { name: "3x2", width: 720, height: 480, scale: 2 },
  { name: "20x9", width: 800, height: 360, scale: 1.5 },
];

test("the page downloads less than 12 MB", () => {
  const sizes = Object.fromEntries(readdirSync(pageDir).map((f) => [f, statSync(join(pageDir, f)).size]));
  for (const f of ["index.html", "index.js", "index.wasm", "index.data"]) assert.ok(sizes[f] > 0, `${f} is built`);
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  assert.ok(total < 12 * 1024 * 1024, `the page is ${total} bytes: ${JSON.stringify(sizes)}`);
});

for (const vp of viewports) {
  test(`the page plays by touch at ${vp.name}`, { timeout: 300000 }, async () => {
    mkdirSync(shotDir, { recursive: true });
    const server = await serve(pageDir);
    const browser = await launch();
    try {
      const page = new Page(browser, server.url, vp);
      await page.open();

      // Launch: the start screen, PLAY where the dump says.
      let { scene, node } = await page.settled("play1.png", 60000);
      assert.ok(Math.abs(scene.size[0] / scene.size[1] - vp.width / vp.height) < 0.01, "the world takes the screen's shape");
      page.expectNode(await page.shot("01-start"), scene, node, "start");
      assert.ok(page.sceneLogs > 0, "the page logs the scene dump it was asked for");

      // The music switch is stored and survives a reload.
      await page.tap(scene, centre(withTexture(scene, "sound1.png")[0]));
      await page.settled("sound2.png");
      // The portal leaves the game: the grown-ups' gate comes first, and no page opens.
      const opened = [];
      browser.on((method, p) => {
        if (method === "Target.targetCreated" && p.targetInfo.type === "page" &&
            !["about:blank", server.url].includes(p.targetInfo.url))
          opened.push(p.targetInfo.url);
      });
      await browser.call("Target.setDiscoverTargets", { discover: true });
      const portal = (await page.settled("the portal button", 20000, (n) => n.class === "engine::ControlButton")).node;
      await page.tap(scene, centre(portal));
      await page.settled("the grown-ups' gate", 5000, (n) => n.class === "SHGrownUpGate");
      await sleep(500);
      assert.deepEqual(opened, [], "nothing opens before a grown-up answers");
      await page.until("the setting to be flushed", () => page.eval("Module.carcareSaved()"));
      await page.reload();
      ({ scene, node } = await page.settled("play1.png", 60000));
      assert.equal(withTexture(scene, "sound2.png").length, 1, "music is still off after the reload");
      assert.equal(withTexture(scene, "sound1.png").length, 0, "music is still off after the reload");

      // Car selection: a series, then the car in the middle.
      await page.tap(scene, centre(node));
      ({ scene, node } = await page.settled("set3.png"));
      // The cards are covered by their cars; the title above them is not.
      page.expectNode(await page.shot("02-series"), scene, withTexture(scene, "loadingtitle.png")[0], "series");
      await page.tap(scene, centre(node));
      ({ scene } = await page.settled("selectcar.png"));
      const cars = nodes(scene, (n) => /^che\d+\.png$/.test(n.texture || "")).sort((a, b) => b.world[2] - a.world[2]);
      ({ scene, node } = await page.settled(cars[0].texture));
      page.expectNode(await page.shot("03-car-selection"), scene, node, "car selection");
      await page.tap(scene, centre(node));

      // Refuelling: the nozzle dragged onto the filler cap fills the tank.
      ({ scene, node } = await page.settled("youqiang.png"));
      page.expectNode(await page.shot("04-refuel"), scene, node, "refuel");
      const cap = withTexture(scene, "youxiangzhezhao.png")[0];
      const from = centre(node), to = centre(cap);
      await page.stroke(scene, [from], [to[0] - from[0], to[1] - from[1]], 48);
      ({ scene, node } = await page.settled("ok1.png", 30000));
      page.expectNode(await page.shot("05-tank-full"), scene, node, "tank full");
      await page.tap(scene, centre(node));

      // The manual wash: the sprayer over the car with one finger, then with two.
      ({ scene, node } = await page.settled("penwu.png"));
      const wheel = withTexture(scene, "lz1.png")[0];
      const before = await page.shot("06-manual-wash");
      page.expectNode(before, scene, wheel, "manual wash");
      await page.tap(scene, centre(node));
      const car = nodes(scene, (n) => n.class === "ToeSprite")[0];
      assert.ok(car, "the car is in the wash");
      // The sprayer is picked up where it waits and pulled across the car; halfway, it is
      // under the finger that holds it.
      const drag = async (name) => {
        const { scene: s, node: tool } = await page.settled("penwuD.png");
        const grip = [tool.world[0] + tool.world[2] * 0.1, tool.world[1] + tool.world[3] * 0.76];
        const by = [-car.world[2] * 0.7, -car.world[3] * 0.3];
        let held = null;
        await page.stroke(s, [grip], by, 40, async () => {
          held = withTexture(await page.dump(), "penwuD.png")[0];
        });
        assert.ok(held, `${name}: the sprayer is on screen while held`);
        const moved = centre(held)[0] - centre(tool)[0];
        assert.ok(moved < by[0] * 0.3, `${name}: the sprayer follows the finger (moved ${moved.toFixed(1)} of ${by[0].toFixed(1)})`);
        await sleep(300);
      };
      await drag("one finger");
      const oneFinger = await page.shot("07-one-finger");
      assert.ok(regionDifference(before, oneFinger, scene, car.world) > 1, "the car looks different after spraying");
      // Two fingers at once: both reach the game, and afterwards the sprayer still answers one.
      // (Which finger keeps a tool when another lands is the game's rule, not the page's.)
      const secondFinger = [car.world[0] + car.world[2] * 0.3, car.world[1] + car.world[3] * 0.5];
      const { scene: s2, node: tool2 } = await page.settled("penwuD.png");
      await page.stroke(s2, [centre(tool2), secondFinger], [-car.world[2] * 0.3, 0], 20);
      await page.shot("08-two-fingers");
      assert.equal(await page.eval("carcareMostFingers()"), 2, "the page hands both fingers to the game");
      await drag("one finger after two");
      await page.shot("09-after-two-fingers");
      ({ scene } = await page.settled("toolsbar.png"));
      assert.ok(nodes(scene, (n) => n.class === "ToeSprite").length === 1, "still in the wash after two fingers");

      assert.deepEqual(page.errors, [], "no errors in the browser console");
    } finally {
      browser.close();
      server.close();
    }
  });
}
