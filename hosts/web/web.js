// Runs before the game: /save comes from IndexedDB before main(), and every file closed,
// renamed or removed there is flushed back (one sync at a time, a later change queues one more;
// the files the first sync itself writes are not changes).
Module.canvas = document.getElementById("canvas");
Module.print = (text) => console.log(text);
// The game's log goes to stderr; it is diagnostics, not page errors.
Module.printErr = (text) => console.warn(text);
Module.preRun = (Module.preRun || []).concat([() => {
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  let syncing = true, again = false, queued = false, loaded = false;
  addRunDependency("carcare-save");
  FS.syncfs(true, (err) => {
    if (err) console.warn("carcare: saved files could not be read: " + err);
    syncing = false;
    loaded = true;
    removeRunDependency("carcare-save");
  });

  const flush = () => {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn("carcare: saved files could not be written: " + err);
      if (again) { again = false; flush(); }
    });
  };
  const changed = (path) => {
    if (!loaded || typeof path !== "string" || !path.startsWith("/save/") || queued) return;
    queued = true;
    setTimeout(() => { queued = false; flush(); }, 0);
  };
  Module.carcareSaved = () => !syncing && !again && !queued;
  const close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.close = function (stream) {
    const written = stream && (stream.flags & 3) !== 0;  // opened for writing
    const path = stream && stream.path;
    const result = close.apply(this, arguments);
    if (written) changed(path);
    return result;
  };
  FS.rename = function (from, to) { const r = rename.apply(this, arguments); changed(to); return r; };
  FS.unlink = function (path) { const r = unlink.apply(this, arguments); changed(path); return r; };
}]);

// The scene as JSON, logged and returned; tests read it to find the screen's key nodes.
window.carcareDumpScene = () => {
  const json = Module.ccall("carcare_web_dump", "string", [], []);
  console.log("carcare-scene " + json);
  return json;
};
// The most fingers the page has seen down at once.
window.carcareMostFingers = () => Module.ccall("carcare_web_most_fingers", "number", [], []);
Module.carcareQuit = () => {
  Module.ccall("carcare_web_stop", null, [], []);
  document.body.classList.add("stopped");
};
Module.onRuntimeInitialized = () => {
  // The browser's back button is the phone's back key: one history entry is kept in hand.
  history.pushState({carcare: 1}, "");
  window.addEventListener("popstate", () => {
    Module.ccall("carcare_web_back", null, [], []);
    history.pushState({carcare: 1}, "");
  });
};
// Browsers keep audio suspended until the end of a touch, a click or a key; SDL's context is
// Module.SDL2's, made when the game opens its audio, so it is looked up at each gesture.
const resumeAudio = () => {
  const ctx = Module.SDL2 && Module.SDL2.audioContext;
  if (ctx && ctx.state === "suspended") ctx.resume().catch((e) => console.warn("carcare: audio stays off: " + e));
};
["touchend", "pointerup", "click", "keydown"].forEach((t) => window.addEventListener(t, resumeAudio, {capture: true}));
window.carcareAudioState = () => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none");
