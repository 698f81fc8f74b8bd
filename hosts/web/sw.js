// The web edition's service worker: the page and every file of the pack, kept per version as
// they arrive (the page puts what it downloads here too), so that after one visit the game starts
// with no network. A new version waits until no page of the old one is open, so it replaces the
// old one at the next start, never in the middle of play. scripts/web.sh writes the version.
const version = "carcare-@VERSION@";
const core = ["./", "index.html", "index.js", "manifest.webmanifest", "icon-256.png", "icon-512.png"];

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(version).then((c) => c.addAll(core)));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("carcare-") && k !== version).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== "GET" || url.origin !== location.origin) return;
  e.respondWith(caches.open(version).then(async (c) => {
    const hit = await c.match(e.request, { ignoreSearch: true });
    if (hit) return hit;
    const res = await fetch(e.request);
    if (res.ok && res.status === 200) c.put(e.request, res.clone());
    return res;
  }));
});
