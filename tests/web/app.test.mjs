// The web edition as a phone app, opened as a parent opens it: 800 × 360 at 3 px per CSS pixel,
// touch only, the browser's default autoplay policy. Sound after the first touch; the tab hidden
// and shown; the back button; a Japanese browser; a WebGL context lost in the middle of washing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launch, serve } from "./cdp.mjs";
import { Page, centre, nodes, pageDir, sleep, withTexture } from "./page.mjs";

const phone = { name: "phone", width: 800, height: 360, scale: 3 };

// A fresh browser on the built page; `body` gets the page, the browser and the server.
async function withPage(body, vp = phone) {
  const server = await serve(pageDir);
  const browser = await launch();
  try {
    const page = new Page(browser, server.url, vp);
    await page.open();
    await body(page, browser, server);
    assert.deepEqual(page.errors, [], "no errors in the browser console");
  } finally {
    browser.close();
    server.close();
  }
}

test("sound starts with the first touch and an effect reaches the output", { timeout: 120000 }, () => withPage(async (page) => {
  let { scene, node } = await page.settled("sound1.png", 60000);
  assert.equal(await page.scene(), "StartScene");
  await page.until("SDL's audio context", async () => (await page.eval("carcareAudioState()")) !== "none" || null);
  assert.equal(await page.eval("carcareAudioState()"), "suspended", "no sound before a gesture");

  // The music switch: the first touch unlocks audio and turns the music off.
  await page.tap(scene, centre(node));
  await page.until("the audio context to run", async () => (await page.eval("carcareAudioState()")) === "running" || null, 5000);
  await page.settled("sound2.png");
  await sleep(1000);
  await page.eval("window.carcareAudioPeak = 0");
  await sleep(500);
  assert.ok(await page.eval("window.carcareAudioPeak") < 1e-4, "silence with the music off");

  // PLAY's button sound alone.
  ({ scene, node } = await page.settled("play1.png"));
  await page.tap(scene, centre(node));
  await page.until("the button's sound at the output", async () => (await page.eval("window.carcareAudioPeak")) > 0.01 || null, 5000);
}));

test("a hidden tab pauses the game and its music; shown again, both come back", { timeout: 120000 }, () => withPage(async (page) => {
  const { scene, node } = await page.settled("play1.png", 60000);
  await page.tap(scene, centre(withTexture(scene, "loadingtitle.png")[0]));
  await page.until("the music", async () => (await page.eval("Module.ccall('carcare_web_music', 'number', [], [])")) === 1 || null, 5000);
  const visibility = (hidden) => page.eval(`
    Object.defineProperty(document, "hidden", { configurable: true, get: () => ${hidden} });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "${hidden ? "hidden" : "visible"}" });
    document.dispatchEvent(new Event("visibilitychange")); true`);
  const frames = () => page.eval("Module.ccall('carcare_web_frames', 'number', [], [])");
  await visibility(true);
  assert.equal(await page.eval("Module.ccall('carcare_web_music', 'number', [], [])"), 0, "the music stops while hidden");
  const hiddenAt = await frames();
  await sleep(500);
  assert.equal(await frames(), hiddenAt, "no frames while hidden");
  await visibility(false);
  await page.until("frames again", async () => (await frames()) > hiddenAt + 5 || null, 5000);
  assert.equal(await page.eval("Module.ccall('carcare_web_music', 'number', [], [])"), 1, "the music is back");
  assert.ok(withTexture(await page.dump(), "play1.png").length === 1 && node, "the start screen is still there");
}));

// Every question the page asks from here on, each answered no.
function answeredNo(browser) {
  const asked = [];
  browser.on((method, p) => {
    if (method !== "Page.javascriptDialogOpening") return;
    asked.push(p.message);
    browser.page("Page.handleJavaScriptDialog", { accept: false });
  });
  return asked;
}

// The browser's back button, and a wait for the question it brings.
async function pressBack(page, asked, what) {
  const before = asked.length;
  await page.eval("history.back(); true");
  await page.until(what, async () => asked.length > before || null, 5000);
}

test("the browser's back button asks the game's back question", { timeout: 120000 }, () => withPage(async (page, browser) => {
  await page.settled("play1.png", 60000);
  const asked = answeredNo(browser);
  await pressBack(page, asked, "the question");
  assert.deepEqual(asked, ["quit?"]);
  // Answered no: the game plays on, and the next back asks again.
  await page.settled("play1.png");
  await pressBack(page, asked, "the question again");
  assert.equal(await page.eval("document.body.classList.contains('stopped')"), false, "the game still runs");
}));

test("a Japanese browser gets the Japanese words", { timeout: 120000 }, () => withPage(async (page, browser) => {
  assert.match(await page.eval("navigator.language"), /^ja/, "the browser speaks Japanese");
  const { scene } = await page.settled("play1.png", 60000);
  // The back question is asked in Japanese too.
  const asked = answeredNo(browser);
  await pressBack(page, asked, "the back question");
  assert.deepEqual(asked, ["おわりにする？"], "the back question in Japanese");
  await page.settled("play1.png");
  // The portal button asks the grown-ups' gate, whose words are the game's own.
  const portal = (await page.settled("the portal button", 20000, (n) => n.class === "engine::ControlButton")).node;
  await page.tap(scene, centre(portal));
  await page.settled("the grown-ups' gate", 5000, (n) => n.class === "SHGrownUpGate");
  const words = await page.eval("Module.ccall('carcare_web_words', 'string', [], [])");
  assert.match(words, /おとなの かたへ/, `the gate's title in Japanese:\n${words}`);
  assert.match(words, /こたえを いれて OK/, "the gate's instruction in Japanese");
  assert.doesNotMatch(words, /For grown-ups|Type the answer/, "no English left");
}, { ...phone, locale: "ja-JP" }));

// From the start screen to the manual wash, as a child plays: PLAY, a series, a car, the tank
// filled. Resolves to the wash's scene with the sprayer picked up.
async function toTheWash(page) {
  let { scene, node } = await page.settled("play1.png", 60000);
  await page.tap(scene, centre(node));
  ({ scene, node } = await page.settled("set3.png"));
  await page.tap(scene, centre(node));
  ({ scene } = await page.settled("selectcar.png"));
  const cars = nodes(scene, (n) => /^che\d+\.png$/.test(n.texture || "")).sort((a, b) => b.world[2] - a.world[2]);
  ({ scene, node } = await page.settled(cars[0].texture));
  await page.tap(scene, centre(node));
  ({ scene, node } = await page.settled("youqiang.png"));
  const from = centre(node), to = centre(withTexture(scene, "youxiangzhezhao.png")[0]);
  await page.stroke(scene, [from], [to[0] - from[0], to[1] - from[1]], 48);
  ({ scene, node } = await page.settled("ok1.png", 30000));
  await page.tap(scene, centre(node));
  ({ scene, node } = await page.settled("penwu.png"));
  await page.tap(scene, centre(node));
  return (await page.settled("penwuD.png")).scene;
}

// The car's pixels in two screenshots, apart from what moves over it on its own (the tools and
// the idle hint's hand, wherever either scene has them): the mean difference per channel.
function carDifference(a, sceneA, b, sceneB, car) {
  const movers = [sceneA, sceneB].flatMap((s) => nodes(s, (n) => /KXTouchableSprite|SHIdleHint/.test(n.class)));
  const s = a.width / sceneA.size[0];
  const inside = (x, y, [bx, by, bw, bh]) => x >= bx && x < bx + bw && y >= by && y < by + bh;
  let diff = 0, n = 0;
  for (let py = 0; py < a.height; py += 3) for (let px = 0; px < a.width; px += 3) {
    const x = px / s, y = (a.height - py) / s;
    if (!inside(x, y, car.world) || movers.some((m) => inside(x, y, m.world))) continue;
    const i = (py * a.width + px) * 4;
    diff += Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]);
    n += 3;
  }
  return diff / n;
}

test("a WebGL context lost in the middle of washing keeps what was washed", { timeout: 300000 }, () => withPage(async (page) => {
  let scene = await toTheWash(page);
  const car = nodes(scene, (n) => n.class === "ToeSprite")[0];
  assert.ok(car, "the car is in the wash");
  const frames = () => page.eval("Module.ccall('carcare_web_frames', 'number', [], [])");
  // The sprayer held across the car, one step a frame as a finger moves however slow the
  // machine; `midway` runs halfway with the finger down.
  const spray = async (across, midway = async () => {}) => {
    const { scene: s, node: tool } = await page.settled("penwuD.png");
    const grip = [tool.world[0] + tool.world[2] * 0.1, tool.world[1] + tool.world[3] * 0.76];
    const at = (i) => [{ ...page.css(s, [grip[0] - car.world[2] * across * i / 40, grip[1] - car.world[3] * 0.3 * i / 40]), id: 1 }];
    await page.untilTouchable();
    await page.touch("touchStart", at(0));
    for (let i = 1; i <= 40; i++) {
      if (!page.lost) {
        const f = await frames();
        await page.until("a frame", async () => (await frames()) > f || null, 5000);
      }
      await page.touch("touchMove", at(i));
      if (i === 20) await midway();
    }
    await page.touch("touchEnd", []);
    await sleep(1000);  // the drops fade
    return page.dump();
  };
  const dirty = await page.shot("lost-1-dirty");
  const dirtyScene = await page.dump();
  const washedScene = await spray(0.7);
  const washed = await page.shot("lost-2-washed");
  const washing = carDifference(dirty, dirtyScene, washed, washedScene, car);
  assert.ok(washing > 1, `the spray washed the car (difference ${washing.toFixed(2)})`);

  // Another stroke; halfway, with the finger down, the browser takes the context away.
  const gl = "(() => { const c = document.getElementById('canvas'); return c.getContext('webgl2') || c.getContext('webgl'); })()";
  await page.eval(`window.carcareLose = ${gl}.getExtension('WEBGL_lose_context'); !!window.carcareLose`);
  let lostAt = 0;
  await spray(0.2, async () => {
    await page.eval("window.carcareLose.loseContext(); true");
    page.lost = true;
    await sleep(300);
    lostAt = await frames();
  });
  await sleep(300);
  assert.equal(await frames(), lostAt, "no frames while the context is lost");
  page.lost = false;
  await page.eval("window.carcareLose.restoreContext(); true");
  await page.until("frames again", async () => (await frames()) > lostAt + 30 || null, 20000);
  scene = (await page.settled("penwuD.png")).scene;
  const back = await page.shot("lost-3-restored");
  const kept = carDifference(washed, washedScene, back, scene, car);
  console.log(`# lost context: washed ${washing.toFixed(2)} from dirty, back ${kept.toFixed(2)} from washed`);
  assert.ok(kept < washing / 3, `the washed car comes back as it was (difference ${kept.toFixed(2)} against ${washing.toFixed(2)} washed)`);
}));

test("the page shows no banner strip unless ?banner=1 asks for one", { timeout: 240000 }, async () => {
  const server = await serve(pageDir);
  try {
    const yellow = [];
    for (const query of ["", "?banner=1"]) {
      const browser = await launch();
      try {
        const page = new Page(browser, server.url + query, phone);
        await page.open();
        // Car selection puts the banner along the bottom.
        let { scene, node } = await page.settled("play1.png", 60000);
        await page.tap(scene, centre(node));
        ({ scene, node } = await page.settled("set3.png"));
        await page.tap(scene, centre(node));
        await page.settled("selectcar.png");
        const img = await page.shot(query ? "banner-shown" : "banner-none");
        // The share of the strip's yellow where a phone's 320 × 50 banner would be.
        const w = img.width, h = img.height, bandH = Math.round((w * 50) / 480);
        let hits = 0, all = 0;
        for (let y = h - bandH + 4; y < h - 4; y += 3) for (let x = Math.round(w / 6) + 4; x < (5 * w) / 6 - 4; x += 3) {
          const i = (y * w + x) * 4;
          hits += Math.abs(img.rgba[i] - 250) < 12 && Math.abs(img.rgba[i + 1] - 217) < 12 && Math.abs(img.rgba[i + 2] - 77) < 12;
          all++;
        }
        yellow.push(hits / all);
        assert.deepEqual(page.errors, [], "no errors in the browser console");
      } finally {
        browser.close();
      }
    }
    assert.ok(yellow[0] < 0.3, `no strip by default (${(yellow[0] * 100).toFixed(1)} % yellow)`);
    assert.ok(yellow[1] > 0.8, `the strip with ?banner=1 (${(yellow[1] * 100).toFixed(1)} % yellow)`);
  } finally {
    server.close();
  }
});
