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

// Game time runs on the page's clock; a few frames let a key press reach the game.
const settle = (page, ms = 600) => page.waitForTimeout(ms);

// The splash gives way to the menu after 3 s; on a first launch the daily calendar opens over it.
async function menuWithCalendar(page) {
  for (let i = 0; i < 40; ++i) {
    const d = await dumpOf(page);
    if (d.scene === "StartMenu" && shown(d, "DailyRewards/Calendar")) return true;
    await settle(page, 250);
  }
  return false;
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
  await page.keyboard.press("Escape");  // no analytics
  await settle(page);
  check((await storedOf(page, "AnalyticsConsent")) === "0", "the analytics answer is stored");
  check(await menuWithCalendar(page), "the splash leads to the menu, with the daily calendar on a first launch");
  await page.keyboard.press("Escape");  // closes the calendar
  await settle(page);
  // The menu's PLAY, the controls hint, then the start panel's TAP TO DRIVE.
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press("Enter");
    await settle(page, 1500);
  }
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
    await settle(page);
    const still = await dumpOf(page);
    await page.waitForTimeout(500);
    const later = await dumpOf(page);
    check(still.timeScale === 0 && later.time === still.time, `${name} stands the run still`);
    if (name === "a hidden page") check((await soundOf(page)) === "suspended", "a hidden page holds the sound");
    await back();
    await page.waitForTimeout(4500);
    if (name === "a hidden page") check((await soundOf(page)) === "running", "the sound plays again when shown");
    check((await dumpOf(page)).timeScale > 0, `${name} back again resumes the run`);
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

  if (touch) {
    const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
      hasTouch: true, isMobile: true });
    const p = await phone.newPage();
    await openAndPlay(p, url);
    // No analytics (the answers sit side by side, No on the right), then the calendar's CLOSE once
    // the splash is over, the menu's PLAY, the controls hint, TAP TO DRIVE: where a 390 × 844 phone
    // shows them.
    await p.touchscreen.tap(275, 470);
    await menuWithCalendar(p);
    for (const [x, y] of [[266, 566], [195, 760], [195, 400], [195, 447]]) {
      await p.touchscreen.tap(x, y);
      await p.waitForTimeout(1500);
    }
    await p.waitForTimeout(2500);
    const d = await dumpOf(p);
    await p.screenshot(shots ? { path: path.join(shots, "touch.png") } : {});
    check(d.scene === "RuvoGame" && shown(d, "gameCanvas/Score"), "a run starts by touch alone");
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
