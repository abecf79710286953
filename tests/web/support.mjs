// What the browser tests share: the page served on 127.0.0.1, Debian's
// chromium through playwright-core, kltt-replay in a copy of the delivered
// data folder, key scripts played into the page on a clock the test moves,
// and the canvas read back as colour indices.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const top = path.resolve(here, '../..');
export const site = process.env.KLTT_SITE || path.join(top, 'build-web/site');
export const delivered = process.env.KLTT_DELIVERED || path.join(top, 'build-web/delivered');
export const replay = process.env.KLTT_REPLAY || path.join(top, 'build/kltt-replay');
export const scripts = path.join(here, 'scripts');
// The tests' server: on KLTT_WEB_PORT, or a free port the system gives (other
// test runs may be serving on this machine at the same time).
export const port = Number(process.env.KLTT_WEB_PORT || 0);
export let url = '';
// The moment both the replay and the page start at.
export const startAt = '2026-01-05 09:30:00';
export const timezone = 'Asia/Bangkok';
const startInstant = new Date('2026-01-05T09:30:00+07:00');

// ---------------------------------------------------------------------------
// Server and browser
// ---------------------------------------------------------------------------

// Serves a site folder (the page as built, by default); the server's url is
// server.url (and `url` for the first one).
export async function startServer(dir = site, on = port) {
  // KLTT_WEB_LOG=1: the server's line for each request on standard error.
  const log = process.env.KLTT_WEB_LOG ? ['--log'] : [];
  const server = spawn('python3', [path.join(top, 'platform/web/serve.py'), '--dir', dir, '--port', String(on), ...log], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  await new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error(`serve.py ended (${code})`)));
    server.stdout.on('data', (chunk) => {
      const m = /(http:\/\/\S+\/)/.exec(String(chunk));
      if (m) {
        server.url = m[1];
        resolve();
      }
    });
  });
  if (!url) url = server.url;
  return server;
}

export function launchBrowser() {
  return chromium.launch({ executablePath: process.env.KLTT_CHROMIUM || '/usr/bin/chromium', headless: true });
}

// The window in which the page shows the screen at 640x480 exactly: the
// picture area and the button row below it.
export const exactViewport = { width: 640, height: 480 + 32 };

// A fresh profile (a new visitor) whose clock stands at the start moment and
// moves only when the test moves it.
export async function newVisitor(browser, options = {}, start = startInstant) {
  const context = await browser.newContext({
    timezoneId: timezone, acceptDownloads: true, viewport: exactViewport, ...options,
  });
  await context.clock.install({ time: start.getTime() - 1000 });
  await context.clock.pauseAt(start);
  return context;
}

// A local time of day on the start date, in the tests' time zone.
export function startOfDayAt(hhmmss) {
  return new Date(`2026-01-05T${hhmmss}+07:00`);
}

export function errorsOf(page) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return errors;
}

// ---------------------------------------------------------------------------
// Playing a key script
// ---------------------------------------------------------------------------

// The page's keys for a US keyboard character: [code, shift].
const Symbols = {
  ' ': ['Space', false], '-': ['Minus', false], '_': ['Minus', true], '=': ['Equal', false], '+': ['Equal', true],
  '[': ['BracketLeft', false], '{': ['BracketLeft', true], ']': ['BracketRight', false],
  '}': ['BracketRight', true], '\\': ['Backslash', false], '|': ['Backslash', true], ';': ['Semicolon', false],
  ':': ['Semicolon', true], "'": ['Quote', false], '"': ['Quote', true], '`': ['Backquote', false],
  '~': ['Backquote', true], ',': ['Comma', false], '<': ['Comma', true], '.': ['Period', false],
  '>': ['Period', true], '/': ['Slash', false], '?': ['Slash', true], '!': ['Digit1', true], '@': ['Digit2', true],
  '#': ['Digit3', true], '$': ['Digit4', true], '%': ['Digit5', true], '^': ['Digit6', true],
  '&': ['Digit7', true], '*': ['Digit8', true], '(': ['Digit9', true], ')': ['Digit0', true],
};
const Named = {
  enter: 'Enter', esc: 'Escape', backspace: 'Backspace', tab: 'Tab', space: 'Space', up: 'ArrowUp',
  down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End', pgup: 'PageUp',
  pgdn: 'PageDown', insert: 'Insert', delete: 'Delete',
};

function keyOfChar(c) {
  if (/[a-z]/.test(c)) return ['Key' + c.toUpperCase(), false];
  if (/[A-Z]/.test(c)) return ['Key' + c, true];
  if (/[0-9]/.test(c)) return ['Digit' + c, false];
  if (Symbols[c]) return Symbols[c];
  throw new Error(`no key types ${JSON.stringify(c)}`);
}

// A replay key name ("Alt+F", "Enter", "a") as Playwright's key ("Alt+KeyF").
export function pageKey(name) {
  const mods = [];
  let rest = name;
  for (;;) {
    const m = /^(Shift|Ctrl|Alt)\+(.+)$/.exec(rest);
    if (!m) break;
    mods.push(m[1] === 'Ctrl' ? 'Control' : m[1]);
    rest = m[2];
  }
  let code;
  if (rest.length === 1) {
    const [c, shift] = keyOfChar(rest);
    code = c;
    if (shift && !mods.includes('Shift')) mods.push('Shift');
  } else if (/^F([1-9]|1[0-2])$/i.test(rest)) {
    code = rest.toUpperCase();
  } else {
    code = Named[rest.toLowerCase()];
    if (!code) throw new Error(`unknown key ${name}`);
  }
  return [...mods, code].join('+');
}

// The script's commands: {key}, {click}, {wait}, {shot}.
export function parseScript(text) {
  const steps = [];
  for (const raw of text.split('\n')) {
    const line = raw.replace(/\r$/, '');
    if (line.trim() === '' || line.trimStart().startsWith('#')) continue;
    const m = /^(\w+)\s?(.*)$/.exec(line.trimStart());
    const [command, arg] = [m[1], m[2]];
    if (command === 'key') for (const k of arg.trim().split(/\s+/)) steps.push({ key: pageKey(k) });
    else if (command === 'type') for (const c of arg) steps.push({ key: pageKey(c === ' ' ? 'Space' : c) });
    else if (command === 'click') steps.push({ click: arg.trim().split(/\s+/).map(Number) });
    else if (command === 'wait') steps.push({ wait: Number(arg) });
    else if (command === 'shot') steps.push({ shot: arg.trim() });
    else throw new Error(`bad script line: ${line}`);
  }
  return steps;
}

export function readScript(name) {
  return parseScript(fs.readFileSync(path.join(scripts, name), 'utf8'));
}

const sleepReal = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function pageState(page) {
  return page.evaluate(() => {
    const k = window.kltt;
    if (!k) return null;
    return {
      running: k.running, ended: k.hasEnded, waiting: k.waitingForKey, wakeAt: k.wakeAt, askedAt: k.askedAt,
      now: performance.now(),
    };
  });
}

// Runs the page's clock on until the tutor waits for a key (or has ended):
// through every delay, exactly, as the replay's virtual clock does.
export async function settle(page) {
  const deadline = Date.now() + 30000;
  for (;;) {
    const s = await pageState(page);
    if (s && s.ended) return s;
    if (s && s.running && s.waiting) return s;
    if (Date.now() > deadline) throw new Error(`the tutor did not come to wait for a key: ${JSON.stringify(s)}`);
    if (!s || !s.running || !s.wakeAt) {
      await sleepReal(20);  // still loading
      continue;
    }
    await page.clock.runFor(Math.max(1, Math.ceil(s.wakeAt - s.now)));
  }
}

// Where a point of the 640x480 screen is on the page, wherever the picture is
// in the canvas and however the canvas is scaled.
export async function screenPointOnPage(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  const { place, width, height } = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return { place: window.kltt.place, width: c.width, height: c.height };
  });
  return [box.x + (place.x + x * place.width / 640) * box.width / width,
    box.y + (place.y + y * place.height / 480) * box.height / height];
}

// Plays the steps; a shot's canvas is taken when the tutor next waits for a
// key. Returns {name: indices}.
export async function play(page, steps) {
  const shots = {};
  for (const step of steps) {
    await settle(page);
    if (step.shot) {
      shots[step.shot] = await canvasIndices(page);
    } else if (step.wait) {
      // As the replay's clock: the next key comes this long after the tutor
      // first asked for it, whatever it did meanwhile.
      const s = await pageState(page);
      const left = Math.ceil(s.askedAt + step.wait - s.now);
      if (left > 0) await page.clock.runFor(left);
    } else if (step.click) {
      const [x, y] = step.click;
      const [cx, cy] = await screenPointOnPage(page, x + 0.5, y + 0.5);
      await page.mouse.click(cx, cy);
    } else {
      await page.keyboard.press(step.key);
    }
  }
  await settle(page);
  return shots;
}

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

// The picture on the canvas as RGB bytes, 640x480 (the page shown at its
// exact size: one canvas pixel for each screen pixel).
export async function canvasRgb(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const p = window.kltt.place;
    if (p.width !== 640 || p.height !== 480) throw new Error(`the picture is ${p.width}x${p.height}, not 640x480`);
    const d = c.getContext('2d').getImageData(p.x, p.y, 640, 480).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(s);
  });
  return Buffer.from(data, 'base64');
}

// A paletted PNG as written by kltt-replay: {palette: [rgb...], indices}.
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8;
  let width = 0, height = 0, depth = 0;
  const palette = [];
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      if (body[9] !== 3) throw new Error(`${file}: not paletted`);
    } else if (type === 'PLTE') {
      for (let i = 0; i + 2 < body.length; i += 3) palette.push(body[i] << 16 | body[i + 1] << 8 | body[i + 2]);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = Math.ceil(width * depth / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const prev = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x > 0 ? out[x - 1] : 0, b = prev[x], c = x > 0 ? prev[x - 1] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = v & 0xff;
    }
  }
  const indices = new Uint8Array(width * height);
  const perByte = 8 / depth;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * stride + Math.floor(x / perByte)];
      const shift = 8 - depth * (x % perByte + 1);
      indices[y * width + x] = (byte >> shift) & ((1 << depth) - 1);
    }
  }
  return { width, height, palette, indices };
}

// The canvas mapped back to colour indices through the replay's palette; a
// colour outside the palette is -1.
let paletteForCanvas = null;
export function usePalette(palette) {
  paletteForCanvas = palette;
}
export async function canvasIndices(page) {
  if (!paletteForCanvas) throw new Error('runReplay first: its PNG gives the palette');
  const rgb = await canvasRgb(page);
  const lookup = new Map(paletteForCanvas.map((c, i) => [c, i]));
  const indices = new Int16Array(640 * 480);
  for (let i = 0; i < indices.length; ++i) {
    const c = rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    indices[i] = lookup.has(c) ? lookup.get(c) : -1;
  }
  return indices;
}

// Where two pictures differ: null when they are the same.
export function difference(expected, actual) {
  let count = 0, first = -1;
  for (let i = 0; i < expected.length; ++i) {
    if (expected[i] !== actual[i]) {
      if (first < 0) first = i;
      ++count;
    }
  }
  if (count === 0) return null;
  const x = first % 640, y = Math.floor(first / 640);
  return `${count} pixels differ, the first at (${x}, ${y}): replay ${expected[first]}, page ${actual[first]}`;
}

// Writes a page picture as a PPM beside a failing test's output, for a look.
export function saveIndices(file, indices, palette) {
  const out = Buffer.alloc(640 * 480 * 3);
  for (let i = 0; i < indices.length; ++i) {
    const c = indices[i] >= 0 ? palette[indices[i]] : 0xff00ff;
    out[i * 3] = c >> 16, out[i * 3 + 1] = c >> 8 & 0xff, out[i * 3 + 2] = c & 0xff;
  }
  fs.writeFileSync(file, Buffer.concat([Buffer.from('P6\n640 480\n255\n'), out]));
}

// ---------------------------------------------------------------------------
// The replay
// ---------------------------------------------------------------------------

// A folder laid out as a first visit lays out the page's data folder.
export function freshDataFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kltt-web-test-'));
  for (const f of fs.readdirSync(delivered)) fs.copyFileSync(path.join(delivered, f), path.join(dir, f));
  return dir;
}

// Plays the scripts one after another in one data folder; returns the shots
// as {name: {palette, indices}} and the folder.
export function runReplay(names, dir = freshDataFolder(), options = []) {
  const shots = {};
  const files = {};  // script name -> the data folder's files after it
  for (const name of names) {
    const r = spawnSync(replay, ['--at', startAt, '--shots', dir, ...options, path.join(scripts, name)], { cwd: dir });
    if (r.status !== 0) throw new Error(`kltt-replay ${name}: exit ${r.status} ${r.stderr}`);
    for (const step of readScript(name)) {
      if (step.shot) {
        shots[step.shot] = readPng(path.join(dir, step.shot + '.png'));
        paletteForCanvas = shots[step.shot].palette;
      }
    }
    files[name] = {};
    for (const f of fs.readdirSync(dir)) {
      if (!f.endsWith('.png')) files[name][f] = fs.readFileSync(path.join(dir, f));
    }
  }
  return { shots, dir, files };
}

// ---------------------------------------------------------------------------
// The page's files
// ---------------------------------------------------------------------------

// The files of the page's data folder as the running program sees them.
export async function pageFiles(page) {
  const files = await page.evaluate(() => {
    const FS = Module.FS;
    const out = {};
    for (const name of FS.readdir('/data')) {
      if (name === '.' || name === '..') continue;
      const bytes = FS.readFile('/data/' + name);
      let s = '';
      for (let i = 0; i < bytes.length; ++i) s += String.fromCharCode(bytes[i]);
      out[name] = btoa(s);
    }
    return out;
  });
  return Object.fromEntries(Object.entries(files).map(([k, v]) => [k, Buffer.from(v, 'base64')]));
}

// What IndexedDB holds for the data folder: {path: base64 of the contents}.
export function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const out = {};
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(out);
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) {
          db.close();
          return resolve(out);
        }
        const v = c.value;
        let s = '';
        if (v.contents) for (let i = 0; i < v.contents.length; ++i) s += String.fromCharCode(v.contents[i]);
        out[c.key] = (v.timestamp ? new Date(v.timestamp).getTime() : 0) + ':' + btoa(s);
        c.continue();
      };
    };
  }));
}

// Waits until every change the program made is stored in IndexedDB.
export async function waitStored(page) {
  const deadline = Date.now() + 10000;
  while (await page.evaluate(() => window.kltt.syncing)) {
    if (Date.now() > deadline) throw new Error('the data folder was not stored');
    await sleepReal(20);
  }
}

export function studentFiles(files) {
  return { idx: files['Student.idx'], dtb: files['Student.dtb'], ini: files['KLtt.ini'] };
}
