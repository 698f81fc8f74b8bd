// Runs before the game: downloads what it needs with the progress shown by the page. The start
// screen's files (packs/index.json's first group) come with the WebAssembly; the other groups
// follow in playing order in the background, the 3x pictures last and only for screens of 2.5
// CSS pixels or more. Until the groups the running scene may lead to are here, touches meet an
// unseen cover that shows a short wait. Every file that arrives is also kept for offline starts.
(() => {
  const kStall = 15000;  // ms without a byte before a download counts as failed
  const dpr = window.devicePixelRatio || 1;
  const density = Math.min(4, Math.max(1, Math.ceil((window.innerWidth * dpr) / 480 - 1e-3)));
  const sets = [density >= 2 ? "2x" : "1x", "common"];
  const dense = dpr >= 2.5;
  let got = 0, startSize = 0, failed = false, index = null, ready = 0;
  const kept = [];  // [url, bytes] waiting for the version's cache

  const screen = (state, fraction) => window.carcareScreen && window.carcareScreen(state, fraction);
  const fail = (why) => {
    if (failed) return;
    failed = true;
    console.warn("carcare: " + why);
    screen("failed");
  };
  // Until the index says, the WebAssembly's size is a guess.
  const progress = (n) => {
    got += n;
    if (!Module.calledRun && !failed) screen("loading", got / (index ? index.wasm + startSize : 2.5e6));
  };

  const download = async (url) => {
    const stop = new AbortController();
    let timer = 0;
    const arm = () => { clearTimeout(timer); timer = setTimeout(() => stop.abort(), kStall); };
    arm();
    try {
      const res = await fetch(url, { signal: stop.signal });
      if (!res.ok) throw new Error(`HTTP ${res.status}`);
      const reader = res.body.getReader(), chunks = [];
      let n = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        arm();
        chunks.push(value);
        n += value.length;
        progress(value.length);
      }
      const bytes = new Uint8Array(n);
      let at = 0;
      for (const c of chunks) { bytes.set(c, at); at += c.length; }
      keep(url, bytes);
      return bytes;
    } catch (e) {
      throw new Error(`${url}: ${stop.signal.aborted ? "no byte for 15 s" : e.message || e}`);
    } finally {
      clearTimeout(timer);
    }
  };

  // Into the service worker's cache of this version, so the next start needs no network.
  const keep = (url, bytes) => {
    kept.push([url, bytes]);
    if (index && "caches" in window) flushKept();
  };
  const flushKept = () => {
    const list = kept.splice(0);
    caches.open("carcare-" + index.version).then((c) => Promise.all(list.map(([url, bytes]) =>
      c.put(new URL(url, location.href), new Response(bytes))))).catch((e) => console.warn("carcare: not kept offline: " + e));
  };

  const packsOf = (g, wanted) => wanted.map((s) => g.packs[s]).filter(Boolean);
  const fetchGroup = (g, wanted) => Promise.all(packsOf(g, wanted).map((p) => download("packs/" + p.file).then((b) => [p, b])));
  // (No destructuring in these loops: emscripten's script optimiser drops it.)
  const install = (parts) => parts.forEach((part) => part[0].files.forEach((f) => {
    const full = "/assets/" + f[0];
    FS.mkdirTree(full.slice(0, full.lastIndexOf("/")));
    FS.writeFile(full, part[1].subarray(f[1], f[1] + f[2]));
  }));

  // The start group, fetched beside the WebAssembly and installed before main().
  const start = download("packs/index.json").then((b) => {
    index = JSON.parse(new TextDecoder().decode(b));
    if ("caches" in window) flushKept();
    startSize = b.length + packsOf(index.groups[0], sets).reduce((a, p) => a + p.size, 0);
    return fetchGroup(index.groups[0], sets);
  });
  start.catch((e) => fail(e.message));

  Module.instantiateWasm = (imports, done) => {
    download("index.wasm").then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((r) => done(r.instance, r.module)).catch((e) => fail(e.message || String(e)));
    return {};
  };

  Module.preRun = (Module.preRun || []).concat([() => {
    addRunDependency("carcare-start");
    start.then((parts) => {
      install(parts);
      ready = 1;
      removeRunDependency("carcare-start");
    }, () => {});
  }]);

  // The rest, one group after another, after the first screen is up.
  const rest = async () => {
    try {
      for (let i = 1; i < index.groups.length; i++) {
        install(await fetchGroup(index.groups[i], sets));
        ready = i + 1;
        gate();
      }
      if (dense) for (const g of index.groups) install(await fetchGroup(g, ["3x"]));
    } catch (e) {
      // The game plays on with what it has; the cover stays where pictures are missing.
      console.warn("carcare: " + e.message);
      window.carcareLoadFailed = e.message;
    }
  };
  Module.postRun = (Module.postRun || []).concat([() => { gate(); rest(); }]);

  // How many groups must be here before the running scene's touches reach the game: its own and
  // the next station's (the oil change also the one after, which the automatic wash reaches
  // on its own); an unknown scene waits for all.
  let waiting = false;
  const needed = () => {
    const scene = document.documentElement.dataset.carcare || "";
    const i = index ? index.groups.findIndex((g) => g.name === scene) : -1;
    if (i < 0) return index ? index.groups.length : Infinity;
    return Math.min(index.groups.length, i + (scene === "OilScene" ? 3 : 2));
  };
  const gate = () => {
    if (failed || !Module.calledRun) return;
    if (ready >= needed()) { waiting = false; screen("none"); }
    else screen(waiting ? "wait" : "blocked");
  };
  new MutationObserver(gate).observe(document.documentElement, { attributes: true, attributeFilter: ["data-carcare"] });
  const cover = document.getElementById("screen");
  for (const t of ["touchstart", "pointerdown", "mousedown"]) cover.addEventListener(t, (e) => {
    if (cover.dataset.state !== "blocked") return;
    waiting = true;
    gate();
    e.preventDefault();
  });
  // The service worker keeps the page and the pack for starts without the network.
  if ("serviceWorker" in navigator && location.protocol !== "file:")
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("carcare: no offline copy: " + e));
  // Tests and the wait: how many groups are here, and how many there are.
  window.carcareLoaded = () => [ready, index ? index.groups.length : 0];
})();
