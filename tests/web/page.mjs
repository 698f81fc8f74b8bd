// A page of the web edition in headless Chromium, seen through the scene it reports and
// photographed through the DevTools protocol; touched as a finger touches.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { decodePng } from "./png.mjs";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const pageDir = join(root, "build/web");
export const packDir = join(root, "build/web-pack");
export const shotDir = join(root, "build/web-shots");
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Visible nodes only: a hidden parent hides its children.
// Put into every document before its scripts: the loudest sample SDL's audio node has handed
// the browser since the last reset, so a test hears whether a sound reaches the output.
const audioProbe = `(() => {
  window.carcareAudioPeak = 0;
  const make = AudioContext.prototype.createScriptProcessor;
  const slot = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, "onaudioprocess");
  AudioContext.prototype.createScriptProcessor = function () {
    const node = make.apply(this, arguments);
    Object.defineProperty(node, "onaudioprocess", {
      get() { return slot.get.call(node); },
      set(fn) {
        slot.set.call(node, (e) => {
          fn(e);
          for (let c = 0; c < e.outputBuffer.numberOfChannels; c++)
            for (const v of e.outputBuffer.getChannelData(c)) window.carcareAudioPeak = Math.max(window.carcareAudioPeak, Math.abs(v));
        });
      },
    });
    return node;
  };
})();`;

export function nodes(scene, pred, out = []) {
  if (!scene || !scene.visible) return out;
  if (pred(scene)) out.push(scene);
  for (const c of scene.children || []) nodes(c, pred, out);
  return out;
}
export const withTexture = (scene, name) => nodes(scene, (n) => n.texture === name);
export const centre = (n) => [n.world[0] + n.world[2] / 2, n.world[1] + n.world[3] / 2];

export class Page {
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
    await page("Page.addScriptToEvaluateOnNewDocument", { source: audioProbe });
    // A browser set to another language, as a phone set to it is.
    if (this.vp.locale) {
      await page("Emulation.setLocaleOverride", { locale: this.vp.locale });
      const { userAgent } = await page("Browser.getVersion");
      await page("Network.setUserAgentOverride", { userAgent, acceptLanguage: this.vp.locale });
    }
    await page("Page.navigate", { url: this.url });
    await this.ready();
  }
  // The class of the scene the page says runs ("" before the first).
  scene() { return this.eval("document.documentElement.dataset.carcare || ''"); }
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
  // Touches reach the game once the page's cover is gone (the next station's pictures are here).
  untilTouchable() {
    return this.until("the game to take touches", () => this.eval("document.getElementById('screen').hidden"), 30000);
  }
  async tap(scene, at) {
    await this.untilTouchable();
    const p = this.css(scene, at);
    await this.touch("touchStart", [{ ...p, id: 1 }]);
    await sleep(50);
    await this.touch("touchEnd", []);
  }
  // Fingers move together from their starts by `by` (design points), one step a frame.
  // `midway` runs halfway, with the fingers still down.
  async stroke(scene, starts, by, steps, midway = async () => {}) {
    await this.untilTouchable();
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
    // Whichever test file comes first: on two cores they run one at a time.
    mkdirSync(shotDir, { recursive: true });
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

export function regionDifference(a, b, scene, box) {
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

