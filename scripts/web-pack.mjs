// Cuts the web edition's asset pack into downloads: for each group of hosts/web/groups.txt (in
// playing order) one file of what every screen needs ("common": sounds, lists, fonts, texts and
// the pictures with no denser copy), one of the 1x pictures that have denser copies, one of the 2x
// and one of the 3x pictures. A file no group lists goes with the first group that lists a file
// of its kind (the same name but for its numbers: another car's picture goes where the played
// car's went), else with the second group; the fonts and texts go with the first. Writes OUT/packs/G-SET.pack (the files one after another) and OUT/packs/index.json
// ({version, wasm, groups: [{name, packs: {SET: {file, size, files: [[path, offset, size], ...]}}}]}:
// the version a hash of the built page and the packs, wasm the size of OUT/index.wasm), and
// OUT/sw.js from hosts/web/sw.js with that version.
// usage: node scripts/web-pack.mjs PACKDIR GROUPS OUT
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";

const [packDir, groupsFile, out] = process.argv.slice(2);
const sets = ["common", "1x", "2x", "3x"];
const dense = /^([2-9])x\//;

const all = [];
(function walk(dir) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) walk(p);
    else all.push(relative(packDir, p));
  }
})(packDir);
const present = new Set(all);

const groups = [];
for (const line of readFileSync(groupsFile, "utf8").split("\n")) {
  const t = line.trim();
  if (!t || t.startsWith("#")) continue;
  const m = t.match(/^\[(.+)\]$/);
  if (m) groups.push({ name: m[1], names: [] });
  else if (groups.length) groups[groups.length - 1].names.push(t);
}
if (groups.length < 2) throw new Error(`${groupsFile}: fewer than two groups`);

// Every 1x name once, in the first group that lists it.
const groupOf = new Map();
groups.forEach((g, i) => g.names.forEach((n) => { if (!groupOf.has(n)) groupOf.set(n, i); }));
const kind = (name) => name.replace(/[0-9]+/g, "#");
const groupOfKind = new Map();
for (const [n, i] of groupOf) if (!groupOfKind.has(kind(n))) groupOfKind.set(kind(n), i);
for (const f of all) {
  const base = f.replace(dense, "");
  if (groupOf.has(base)) continue;
  groupOf.set(base, /^fonts\/|\.txt$/.test(base) ? 0 : groupOfKind.get(kind(base)) ?? 1);
}

const files = groups.map(() => Object.fromEntries(sets.map((s) => [s, []])));
for (const f of all) {
  const m = f.match(dense);
  const base = f.replace(dense, "");
  let set;
  if (m) set = m[1] === "2" ? "2x" : m[1] === "3" ? "3x" : null;
  else set = present.has("2x/" + f) ? "1x" : "common";
  if (set) files[groupOf.get(base)][set].push(f);
}

const packs = join(out, "packs");
rmSync(packs, { recursive: true, force: true });
mkdirSync(packs, { recursive: true });
const hash = createHash("sha256");
for (const f of ["index.html", "index.js", "index.wasm"]) hash.update(readFileSync(join(out, f)));
const index = { version: "", wasm: statSync(join(out, "index.wasm")).size, groups: [] };
groups.forEach((g, i) => {
  const entry = { name: g.name, packs: {} };
  for (const set of sets) {
    const list = files[i][set].sort();
    if (!list.length) continue;
    const parts = [], table = [];
    let offset = 0;
    for (const f of list) {
      const bytes = readFileSync(join(packDir, f));
      parts.push(bytes);
      table.push([f, offset, bytes.length]);
      offset += bytes.length;
    }
    const file = `${i}-${set}.pack`;
    const bytes = Buffer.concat(parts);
    hash.update(bytes);
    writeFileSync(join(packs, file), bytes);
    entry.packs[set] = { file, size: offset, files: table };
  }
  index.groups.push(entry);
});
index.version = hash.digest("hex").slice(0, 16);
writeFileSync(join(packs, "index.json"), JSON.stringify(index));
const sw = readFileSync(new URL("../hosts/web/sw.js", import.meta.url), "utf8").replace("@VERSION@", index.version);
writeFileSync(join(out, "sw.js"), sw);
for (const g of index.groups)
  console.log(`web-pack: ${g.name}: ${Object.entries(g.packs).map(([s, p]) => `${s} ${p.size}`).join(", ")}`);
