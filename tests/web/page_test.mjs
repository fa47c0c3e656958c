// The browser build in headless Chromium: serves build-web/site on 127.0.0.1, opens the page, clicks
// Play, answers the analytics question and starts a run by keyboard, lets it run 5 s, checks that the
// screenshot shows the game (many colours; the HUD's score shown), then reloads and finds the values
// stored before the reload. Exit 0 passed, 1 failed, 77 skipped (no Chromium or no build).
//
// Usage: node page_test.mjs SITE_FOLDER [--shots FOLDER] [--touch]
//   --shots FOLDER  keeps the screenshots there (game.png; touch.png with --touch)
//   --touch         also runs the page as a phone would (touch emulation, portrait) and taps to steer
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { serve } from "../../src/web/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const site = args[0];
const shots = args.includes("--shots") ? args[args.indexOf("--shots") + 1] : null;
const touch = args.includes("--touch");

function skip(why) {
  console.log(`web page test: skipped: ${why}`);
  process.exit(77);
}

if (!site || !fs.existsSync(path.join(site, "skerryrun.wasm"))) skip(`no browser build in ${site} (./skerryrun web)`);
const chromiumPath = process.env.SK_CHROMIUM ||
  spawnSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).stdout.trim();
if (!chromiumPath) skip("no chromium on PATH (apt-get install chromium, or set SK_CHROMIUM)");
let chromium;
try {
  ({ chromium } = await import(path.join(here, "node_modules/playwright-core/index.mjs")));
} catch {
  skip("playwright-core is not installed (npm ci in tests/web)");
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures.push(what);
}

// The page's state as the game's dump gives it (docs/automation.md), and a stored value.
const dumpOf = (page) => page.evaluate(() => JSON.parse(Module.ccall("skerryrun_dump", "string", [], [])));
const storedOf = (page, key) => page.evaluate((k) => Module.ccall("skerryrun_stored", "string", ["string"], [k]), key);
const shown = (dump, p) => dump.objects.some((o) => o.path === p && o.shown);
// The states of the game's sound contexts (Emscripten's OpenAL keeps them in AL.contexts).
const soundOf = (page) => page.evaluate(() => Object.values(AL.contexts).filter(Boolean).map((c) => c.audioCtx.state).join());

// Distinct colours (to 4 bits a channel) of a PNG, counted by the page's own image decoder.
async function coloursOf(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4) seen.add(((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4));
    return seen.size;
  }, png.toString("base64"));
}

async function openAndPlay(page, url) {
  await page.goto(url);
  await page.waitForSelector("#play:not([disabled])", { timeout: 60000 });
  await page.click("#play");
  await page.waitForFunction(() => skTimes.firstFrame > 0, null, { timeout: 60000 });
}

// Waits until the game's dump satisfies `ready` (frames may be slow on a loaded machine); false after
// `ms` without it.
async function until(page, ready, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await page.waitForTimeout(200))
    if (ready(await dumpOf(page))) return true;
  return false;
}
const running = (d) => d.scene === "RuvoGame" && d.ui.screen === null && shown(d, "gameCanvas/Score");
const asking = (page) => page.evaluate(() => Module.ccall("skerryrun_asking", "number", [], []) === 1);

// The first visit's way into a run, as a player goes: the analytics question (No), the daily
// calendar's CLOSE, the menu's PLAY, the controls hint, TAP TO DRIVE. Each step waits for its control
// to be up, acts by key or by a tap on the control's middle, and is tried again while the game has
// not moved on (a panel may take a moment to accept input).
const kWayIn = [
  { step: "no analytics", control: "consent:no", key: "Escape", up: async (p) => asking(p), done: async (p) => !(await asking(p)) },
  // The splash gives way to the menu, where a first launch's daily calendar opens over it.
  { step: "the daily calendar", control: "DailyRewards/Calendar/Box/Close", key: "Escape",
    up: async (p) => (await dumpOf(p)).scene === "StartMenu",
    done: async (p) => !shown(await dumpOf(p), "DailyRewards/Calendar") },
  // The menu has the focus on PLAY.
  { step: "the menu's PLAY", control: (d) => (d.scene !== "RuvoGame" && d.ui.focus) || null, key: "Enter",
    done: async (p) => (await dumpOf(p)).scene === "RuvoGame" },
  { step: "the controls hint", control: "Canvasmenu/StartPanel/Hint", key: "Enter",
    done: async (p) => !shown(await dumpOf(p), "Canvasmenu/StartPanel/Hint") },
  { step: "TAP TO DRIVE", control: "Canvasmenu/StartPanel/Start", key: "Enter", done: async (p) => running(await dumpOf(p)) },
];

// The control's middle in page (CSS) pixels, or null while it is not on screen. `control` is a path,
// or picks one from the game's dump.
async function middleOf(page, control) {
  const dump = await dumpOf(page);
  const path = typeof control === "function" ? control(dump) : control;
  if (!path) return null;
  const text = await page.evaluate((c) => Module.ccall("skerryrun_rect", "string", ["string"], [c]), path);
  if (!text) return null;
  if (!path.startsWith("consent:") && !shown(dump, path)) return null;
  const [x, y, w, h, fw, fh] = JSON.parse(text);
  const view = page.viewportSize();
  return [((x + w / 2) * view.width) / fw, ((fh - (y + h / 2)) * view.height) / fh];
}

async function goIn(page, byTouch) {
  for (const s of kWayIn) {
    let ok = false;
    for (let tries = 0; tries < 6 && !ok; ++tries) {
      let at = null;
      const end = Date.now() + 30000;
      while (Date.now() < end && !((!s.up || (await s.up(page))) && (at = await middleOf(page, s.control))))
        await page.waitForTimeout(200);
      if (!at) break;
      if (byTouch) await page.touchscreen.tap(at[0], at[1]);
      else await page.keyboard.press(s.key);
      for (const stop = Date.now() + 2500; !ok && Date.now() < stop; await page.waitForTimeout(200)) ok = await s.done(page);
    }
    check(ok, `${byTouch ? "touch" : "keyboard"}: ${s.step}`);
    if (!ok) return false;
  }
  return true;
}

// The web requests' other end, on another port (so the page's requests cross origins, as a real clock
// service's do): an answer, an error status, one past the size cap, one that never comes.
const api = http.createServer((req, res) => {
  const head = { "access-control-allow-origin": "*", "content-type": "application/json" };
  if (req.url === "/time") res.writeHead(200, head).end('{"unixtime": 1798200000}');
  else if (req.url === "/big") res.writeHead(200, head).end("x".repeat(100 * 1024));
  else if (req.url === "/slow") setTimeout(() => res.writeHead(200, head).end("{}"), 3000);
  else res.writeHead(404, head).end("no such clock");
});
await new Promise((r) => api.listen(0, "127.0.0.1", r));
const apiUrl = `http://127.0.0.1:${api.address().port}`;
// A GET through the game's web client; resolves with {ok, status, error, text} once poll() is done.
async function fetchOf(page, address, timeoutMs = 0) {
  const id = await page.evaluate(([u, t]) => Module.ccall("skerryrun_fetch", "number", ["string", "number", "number"], [u, t, 0]),
    [address, timeoutMs]);
  const handle = await page.waitForFunction((i) => Module.ccall("skerryrun_fetched", "string", ["number"], [i]), id,
    { timeout: 20000 });
  return JSON.parse(await handle.jsonValue());
}

const { server, url } = await serve(site);
const flags = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
const browser = await chromium.launch({ executablePath: chromiumPath, args: flags });
const timings = {};
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));

  await openAndPlay(page, url);
  Object.assign(timings, await page.evaluate(() => ({
    loadToReadyMs: skTimes.ready, playToFirstFrameMs: skTimes.firstFrame - skTimes.played })));
  check((await dumpOf(page)).ui !== undefined, "the page runs the game and answers with its dump");
  check((await soundOf(page)) === "running", "the Play click lets the sound start");
  await goIn(page, false);
  check((await storedOf(page, "AnalyticsConsent")) === "0", "the analytics answer is stored");
  const startFrames = await page.evaluate(() => Module.ccall("skerryrun_frames", "number", [], []));
  await page.waitForTimeout(5000);
  const endFrames = await page.evaluate(() => Module.ccall("skerryrun_frames", "number", [], []));
  timings.meanFrameMs = 5000 / Math.max(1, endFrames - startFrames);
  timings.wasmFrameMs = await page.evaluate(() => Module.ccall("skerryrun_frame_ms", "number", [], []));
  const png = await page.screenshot(shots ? { path: path.join(shots, "game.png") } : {});
  const dump = await dumpOf(page);
  check(dump.scene === "RuvoGame", `the game scene runs (scene ${dump.scene})`);
  check(!shown(dump, "gameCanvas/TouchMode"), "a desktop browser gets no touch steering modes");
  check(shown(dump, "gameCanvas/Score") && shown(dump, "gameCanvas/PauseButton"), "the HUD is on screen");
  const colours = await coloursOf(page, png);
  check(colours >= 200, `the screenshot has many colours (${colours})`);
  check(errors.length === 0, `no errors on the page${errors.length ? ": " + errors.join("; ") : ""}`);

  // Lifecycle: a blurred window or a hidden page stands the run still, as focus loss does on the
  // desktop; back again, the run resumes after its count-in.
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  for (const [name, away, back] of [
    ["a blurred window", () => page.evaluate(() => window.dispatchEvent(new Event("blur"))),
      () => page.evaluate(() => window.dispatchEvent(new Event("focus")))],
    ["a hidden page", () => hide(true), () => hide(false)]]) {
    await away();
    check(await until(page, (d) => d.timeScale === 0, 10000), `${name} pauses the run`);
    const still = await dumpOf(page);
    await page.waitForTimeout(500);
    const later = await dumpOf(page);
    check(still.timeScale === 0 && later.time === still.time, `${name} stands the run still`);
    if (name === "a hidden page") check((await soundOf(page)) === "suspended", "a hidden page holds the sound");
    await back();
    check(await until(page, (d) => d.timeScale > 0), `${name} back again resumes the run after its count-in`);
    if (name === "a hidden page") check((await soundOf(page)) === "running", "the sound plays again when shown");
  }

  const answer = await fetchOf(page, `${apiUrl}/time`);
  check(answer.ok && answer.status === 200 && answer.text.includes("1798200000"), "a web request gets its answer");
  const missing = await fetchOf(page, `${apiUrl}/missing`);
  check(!missing.ok && missing.error === "HTTP 404" && missing.text === "no such clock", `an error status is an error (${missing.error})`);
  const big = await fetchOf(page, `${apiUrl}/big`);
  check(!big.ok && big.error === "response larger than 65536 bytes" && big.text === "", `an answer past the cap is refused (${big.error})`);
  const slow = await fetchOf(page, `${apiUrl}/slow`, 500);
  check(!slow.ok && slow.error.startsWith("timed out: "), `a late answer times out (${slow.error})`);
  const refused = await fetchOf(page, "http://127.0.0.1:9/");
  check(!refused.ok && refused.error.startsWith("could not connect"), `a closed port is no answer (${refused.error})`);
  const other = await fetchOf(page, "file:///etc/hostname");
  check(!other.ok && other.error.startsWith("unsupported address"), `other addresses are refused (${other.error})`);

  await page.reload();
  await openAndPlay(page, url);
  check((await storedOf(page, "AnalyticsConsent")) === "0", "the analytics answer survives the reload");
  check((await storedOf(page, "ControlsHintShown")) === "1", "the seen controls hint survives the reload");
  check(!(await page.evaluate(() => Module.ccall("skerryrun_asking", "number", [], []))),
    "the analytics question is not asked again");
  // The canvas follows the window: a turn to portrait gives a canvas of the new shape at full density.
  await page.setViewportSize({ width: 540, height: 960 });
  await page.waitForTimeout(500);
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height, devicePixelRatio]);
  check(canvas[0] === 540 * canvas[2] && canvas[1] === 960 * canvas[2], `the canvas follows a resize (${canvas})`);

  if (touch) {
    const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
      hasTouch: true, isMobile: true });
    const p = await phone.newPage();
    await openAndPlay(p, url);
    await goIn(p, true);
    await p.waitForTimeout(2000);
    const d = await dumpOf(p);
    await p.screenshot(shots ? { path: path.join(shots, "touch.png") } : {});
    check(running(d), "a run goes on by touch alone");
    const sharp = await p.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(sharp[0] === 780 && sharp[1] === 1688, `a high-density screen gets a canvas of its own pixels (${sharp})`);
    check(shown(d, "gameCanvas/JoystickMode") && shown(d, "gameCanvas/TouchMode"), "the touch steering modes are offered");
    await phone.close();
  }
} finally {
  await browser.close();
  server.close();
  api.close();
}
console.log(`web timings: ${JSON.stringify(timings)}`);
console.log(`web page test: ${failures.length ? "FAILED" : "passed"}`);
process.exit(failures.length ? 1 : 0);
