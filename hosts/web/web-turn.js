// The game is landscape. A phone or tablet held upright gets a picture that asks for a turn (a
// phone turning on its side, no words) over the paused game, which goes on once it is turned.
// A tap asks for full screen and a landscape lock where the browser allows either; refusals are
// expected (desktop browsers, iPhones, a lock outside full screen) and change nothing.
// A desktop window that is taller than wide is no phone to turn: the game lays itself out for it.
(() => {
  const touchFirst = matchMedia("(pointer: coarse)");
  const upright = () => touchFirst.matches && window.innerHeight > window.innerWidth;

  const style = document.createElement("style");
  style.textContent = `
    #turn { position: absolute; inset: 0; display: flex; align-items: center; justify-content: center;
            background: linear-gradient(#8fd3ff, #d9f1ff 62%, #7bc96f 62%); touch-action: none; user-select: none; }
    #turn[hidden] { display: none; }
    #turn svg { width: min(70vw, 50vh); height: min(70vw, 50vh); }
    #turn .phone { transform-origin: 100px 100px; animation: carcare-turn 2.4s ease-in-out infinite; }
    @keyframes carcare-turn { 0%, 25% { transform: rotate(0deg); } 55%, 85% { transform: rotate(90deg); }
                              100% { transform: rotate(0deg); } }`;
  document.head.appendChild(style);
  const turn = document.createElement("div");
  turn.id = "turn";
  turn.hidden = true;
  turn.setAttribute("aria-hidden", "true");
  // The phone upright, its screen showing the game's car, and an arrow round it the way it turns.
  turn.innerHTML = `<svg viewBox="0 0 200 200">
    <path d="M38 62 A72 72 0 0 1 138 38" fill="none" stroke="#ffb020" stroke-width="9" stroke-linecap="round"/>
    <path d="M128 22 L152 42 L122 54 Z" fill="#ffb020"/>
    <g class="phone">
      <rect x="70" y="45" width="60" height="110" rx="10" fill="#1d4f7a"/>
      <rect x="76" y="56" width="48" height="88" rx="3" fill="#bfe8ff"/>
      <circle cx="100" cy="150" r="3" fill="#bfe8ff"/>
      <g transform="translate(100 100) rotate(90) scale(0.2) translate(-100 -50)">
        <path d="M20 70 L30 45 Q40 30 70 28 L120 28 Q145 30 160 48 L185 55 Q195 60 192 72 L20 72 Z" fill="#e8413c"/>
        <circle cx="55" cy="74" r="16" fill="#333"/><circle cx="155" cy="74" r="16" fill="#333"/>
      </g>
    </g></svg>`;
  document.body.appendChild(turn);

  // The game hears of the turn once it runs; before that the picture alone shows it.
  let told = null;
  const follow = () => {
    const now = upright();
    turn.hidden = !now;
    if (!Module.calledRun || told === now) return;
    told = now;
    Module.ccall("carcare_web_upright", null, ["number"], [now ? 1 : 0]);
  };
  Module.postRun = (Module.postRun || []).concat([follow]);
  window.addEventListener("resize", follow);
  window.addEventListener("orientationchange", follow);
  touchFirst.addEventListener("change", follow);
  follow();

  // Each promise's refusal is caught where it is made: a refused request is no page error.
  const quietly = (ask) => {
    try {
      return Promise.resolve(ask()).catch(() => {});
    } catch {
      return Promise.resolve();
    }
  };
  let asking = false;  // a tap's touchend and click are one gesture
  const askLandscape = () => {
    if (!touchFirst.matches || asking) return;
    asking = true;
    const root = document.documentElement;
    const full = document.fullscreenElement || !root.requestFullscreen ? Promise.resolve()
      : quietly(() => root.requestFullscreen({ navigationUI: "hide" }));
    full.then(() => quietly(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape")))
      .then(() => { asking = false; });
  };
  // Full screen needs the end of a gesture, as sound does.
  ["touchend", "click"].forEach((t) => window.addEventListener(t, askLandscape, { capture: true }));
})();
