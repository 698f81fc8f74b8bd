// Headless Chromium driven over the DevTools protocol (Node's WebSocket; no browser download,
// no npm packages), and a static server for the built page on 127.0.0.1.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream" };

// Serves `dir` on a free loopback port; resolves to { url, close }. `hook(path, req, res)` may
// answer a request itself (true when it did): a missing file, a stalled or a held download.
export function serve(dir, hook = () => false) {
  const server = createServer((req, res) => {
    if (hook(new URL(req.url, "http://x").pathname, req, res)) return;
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = join(dir, path === "/" ? "index.html" : path);
    if (!file.startsWith(dir) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-store" });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () =>
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => { server.close(); server.closeAllConnections(); } })));
}

function browserBinary() {
  for (const b of ["/usr/bin/chromium-headless-shell", "/usr/bin/chromium"]) if (existsSync(b)) return b;
  throw new Error("no chromium-headless-shell or chromium (scripts/web.sh test installs it)");
}

// Starts the browser in its own process group (the Debian binaries are wrapper scripts: only
// ending the group ends the browser) and attaches to one page.
// The browser keeps its default autoplay policy: sound must wait for a gesture, as on a phone.
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "carcare-web-"));
  const args = ["--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--remote-debugging-port=0", "--no-first-run", "--no-default-browser-check",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`, "about:blank"];
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const child = spawn(browserBinary(), args, { detached: true, stdio: ["ignore", "ignore", "pipe"] });
  const wsUrl = await new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("browser did not start:\n" + text)), 30000);
    child.stderr.on("data", (d) => {
      text += d;
      const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on("exit", (code) => reject(new Error(`browser exited (${code}):\n${text}`)));
  });
  const ws = new WebSocket(wsUrl);
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject; });
  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  ws.onmessage = (m) => {
    const msg = JSON.parse(m.data);
    if (msg.id && pending.has(msg.id)) {
      const { resolve, reject } = pending.get(msg.id);
      pending.delete(msg.id);
      msg.error ? reject(new Error(JSON.stringify(msg.error))) : resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg.method, msg.params);
    }
  };
  const call = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    ws.send(JSON.stringify({ id, method, params, sessionId }));
  });
  const { targetId } = await call("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await call("Target.attachToTarget", { targetId, flatten: true });
  const page = (method, params) => call(method, params, sessionId);
  return {
    page,
    call: (method, params) => call(method, params),
    on: (fn) => listeners.push(fn),
    close: () => {
      ws.close();
      try { process.kill(-child.pid, "SIGKILL"); } catch {}
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
