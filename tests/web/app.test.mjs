// The web edition as a phone app, opened as a parent opens it: 800 × 360 at 3 px per CSS pixel,
// touch only, the browser's default autoplay policy. Sound after the first touch; the tab hidden
// and shown; the back button.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launch, serve } from "./cdp.mjs";
import { Page, centre, pageDir, sleep, withTexture } from "./page.mjs";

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

test("the browser's back button asks the game's back question", { timeout: 120000 }, () => withPage(async (page, browser) => {
  await page.settled("play1.png", 60000);
  const asked = [];
  browser.on((method, p) => {
    if (method !== "Page.javascriptDialogOpening") return;
    asked.push(p.message);
    browser.page("Page.handleJavaScriptDialog", { accept: false });
  });
  await page.eval("history.back(); true");
  await page.until("the question", async () => asked.length > 0 || null, 5000);
  assert.deepEqual(asked, ["quit?"]);
  // Answered no: the game plays on, and the next back asks again.
  await page.settled("play1.png");
  await page.eval("history.back(); true");
  await page.until("the question again", async () => asked.length > 1 || null, 5000);
  assert.equal(await page.eval("document.body.classList.contains('stopped')"), false, "the game still runs");
}));
