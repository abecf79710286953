// The page's figures in headless chromium: navigation to the title screen's
// first frame (a first visit, and later ones from the offline store: a
// reload, and a new tab after the first was closed), the
// bytes the server sends (gzip), and the renderer's CPU time over a quiet
// stretch at the main screen. Run by bench/web, which serves the page.
// Given the desktop kltt, its data and a display, the desktop's start is
// timed after each run too (bench/desktop_first_frame.py), and printed in a
// line of its own.
//
//   node bench/web-page.mjs URL RUNS IDLE_SECONDS [KLTT DATA_DIR DISPLAY]
//   node bench/web-page.mjs --first-visit URL     one first visit, nothing printed
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { launchBrowser } from '../tests/web/support.mjs';

if (process.argv[2] === '--first-visit') {
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(process.argv[3]);
  await firstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await new Promise((resolve) => setTimeout(resolve, 500));
  await browser.close();
  process.exit(0);
}

const [url, runsText, idleText, ...desktopArgs] = process.argv.slice(2);
const runs = Number(runsText || 5);
const idleSeconds = Number(idleText || 10);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function firstFrame(page) {
  await page.waitForFunction(() => window.kltt && window.kltt.firstFrameMs !== null, null, { timeout: 30000 });
  return page.evaluate(() => window.kltt.firstFrameMs);
}

async function waitingForKey(page) {
  await page.waitForFunction(() => window.kltt.waitingForKey, null, { timeout: 10000 });
}

async function rendererCpuSeconds(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  let renderer = 0, all = 0;
  for (const p of processInfo) {
    all += p.cpuTime;
    if (p.type === 'renderer') renderer += p.cpuTime;
  }
  return { renderer, all };
}

const browser = await launchBrowser();
const first = [];
const later = [];
const newTab = [];
const steps = {};  // the later visit's steps: name -> ms after navigation
const desktop = [];

// One start of the desktop kltt to its title screen, in ms.
function desktopFirstFrame() {
  const [kltt, data, display] = desktopArgs;
  const script = path.join(path.dirname(new URL(import.meta.url).pathname), 'desktop_first_frame.py');
  const run = spawnSync('python3', [script, kltt, data, display, '1'], { encoding: 'utf8' });
  const m = /median (\d+) ms/.exec(run.stdout);
  if (!m) throw new Error(`desktop_first_frame.py: ${run.stderr || run.stdout}`);
  return Number(m[1]);
}
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  first.push(await firstFrame(page));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await sleep(300);  // the offline store filled
  await page.reload();
  later.push(await firstFrame(page));
  const marks = await page.evaluate(() => ({
    served: performance.getEntriesByType('navigation')[0].responseEnd, ...window.kltt.marks,
  }));
  for (const [name, ms] of Object.entries(marks)) (steps[name] = steps[name] || []).push(ms);
  // Back another day: the tab was closed, a new one opens the page.
  await page.close({ runBeforeUnload: true });
  const again = await context.newPage();
  await again.goto(url);
  newTab.push(await firstFrame(again));
  await context.close();
  if (desktopArgs.length === 3) desktop.push(desktopFirstFrame());
}
console.log(`first frame, first visit: median ${median(first).toFixed(0)} ms (${first.map((v) => v.toFixed(0)).join(' ')})`);
console.log(`first frame, later visit: median ${median(later).toFixed(0)} ms (${later.map((v) => v.toFixed(0)).join(' ')})`);
console.log(`first frame, later visit in a new tab: median ${median(newTab).toFixed(0)} ms (${newTab.map((v) => v.toFixed(0)).join(' ')})`);
if (desktop.length > 0) {
  console.log(`desktop kltt first frame: median ${median(desktop).toFixed(0)} ms (${desktop.join(' ')})`);
}
// What the later visit (the reload) waited for, in the order the steps were done.
const order = Object.entries(steps).map(([name, values]) => [name, median(values)]).sort((a, b) => a[1] - b[1]);
console.log('  later visit, medians: ' + order.map(([name, ms]) => `${name} ${ms.toFixed(0)}`).join(', '));

// Quiet at the main screen: the title left, the tip of the day closed.
const context = await browser.newContext();
const page = await context.newPage();
await page.goto(url);
await firstFrame(page);
await page.keyboard.press('Space');
await waitingForKey(page);
await page.keyboard.press('Escape');
await waitingForKey(page);
// The offline store filled first (the worker's one-off work after a first
// visit is no wake-up of the waiting tutor).
await page.evaluate(() => navigator.serviceWorker.ready);
await sleep(1000);
const cdp = await browser.newBrowserCDPSession();
const before = await rendererCpuSeconds(cdp);
const sleepsBefore = await page.evaluate(() => window.kltt.sleeps);
await sleep(idleSeconds * 1000);
const after = await rendererCpuSeconds(cdp);
const wakeUps = (await page.evaluate(() => window.kltt.sleeps)) - sleepsBefore;
const percent = (seconds) => (100 * seconds / idleSeconds).toFixed(2);
console.log(`main screen, ${idleSeconds} s: renderer ${((after.renderer - before.renderer) * 1000).toFixed(0)} ms CPU ` +
  `(${percent(after.renderer - before.renderer)} % of one core); all of chromium ` +
  `${((after.all - before.all) * 1000).toFixed(0)} ms (${percent(after.all - before.all)} %); the tutor woke ${wakeUps} times`);
await browser.close();
