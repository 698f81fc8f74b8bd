// The web edition in headless Chromium, played by touch only: launch, car selection,
// refuelling and the manual wash (one finger, then two at once), at a 3:2 and a 20:9 screen.
// Every screen is photographed and checked against the scene the page reports: the picture is
// not blank and the screen's key node shows its own picture where the dump puts it. The music
// switch is turned off and must still be off after a reload; the console must stay free of errors.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { launch, serve } from "./cdp.mjs";
import { Page, centre, nodes, pageDir, regionDifference, shotDir, sleep, withTexture } from "./page.mjs";

const viewports = [
  { name: "3x2", width: 720, height: 480, scale: 2 },
  { name: "20x9", width: 800, height: 360, scale: 1.5 },
];

test("the page downloads less than 12 MB, the first screen's share less than 4.5 MB", () => {
  const size = (f) => statSync(join(pageDir, f)).size;
  const index = JSON.parse(readFileSync(join(pageDir, "packs/index.json"), "utf8"));
  const page = ["index.html", "index.js", "index.wasm", "packs/index.json"].reduce((a, f) => a + size(f), 0);
  // What a 2x screen downloads: the page, then each group's common files and 2x pictures.
  const group = (g) => ["common", "2x"].reduce((a, s) => a + (g.packs[s] ? size("packs/" + g.packs[s].file) : 0), 0);
  const first = page + group(index.groups[0]);
  const total = page + index.groups.reduce((a, g) => a + group(g), 0);
  assert.ok(first < 4.5 * 1024 * 1024, `the first download is ${first} bytes`);
  assert.ok(total < 12 * 1024 * 1024, `the page is ${total} bytes`);
  assert.equal(index.wasm, size("index.wasm"), "the index knows the WebAssembly's size");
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
