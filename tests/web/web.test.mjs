// The tutor's page in a real browser: the same pixels as kltt-replay for the
// same key scripts, students kept across reloads and closed tabs, one tab at
// a time, a start with no network, and a backup taken out and brought back.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as web from './support.mjs';

let server;
let browser;

before(async () => {
  server = await web.startServer();
  browser = await web.launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// Opens the page for a new visitor and plays a key script into it (none:
// only until the tutor first waits for a key).
async function visit(context, script) {
  const page = await context.newPage();
  const errors = web.errorsOf(page);
  await page.goto(web.url);
  const shots = await web.play(page, script ? web.readScript(script) : []);
  return { page, errors, shots };
}

function assertSamePicture(name, expected, actual) {
  const diff = web.difference(expected.indices, actual);
  if (diff) {
    const file = path.join(os.tmpdir(), `kltt-web-${name}-ACTUAL.ppm`);
    web.saveIndices(file, actual, expected.palette);
    assert.fail(`${name}: ${diff} (the page's picture: ${file})`);
  }
}

// Plays a script in the replay and in a new visitor's page: the named shots
// are the same, and the page reports no error.
async function assertSameShots(script, names) {
  const expected = web.runReplay([script]).shots;
  const context = await web.newVisitor(browser);
  const { errors, shots } = await visit(context, script);
  for (const name of names) {
    assert.ok(shots[name], `no ${name} shot from the page`);
    assertSamePicture(name, expected[name], shots[name]);
  }
  assert.deepEqual(errors, []);
  await context.close();
}

describe('the same pixels as the replay', () => {
  test('title, menu, register, exercise, result and report', async () => {
    const names = ['title', 'main', 'register', 'lesson-page', 'exercise', 'result', 'report'];
    await assertSameShots('screens.script', names);
  });
});

describe('clicks on the canvas', () => {
  test('open and close menus, run an item and press a button as in the replay', async () => {
    await assertSameShots('clicks.script', ['reports-menu', 'lessons-menu', 'english-lesson', 'warning-closed']);
  });
});

describe('the replay cases, against their goldens', () => {
  // tests/replays/cases.txt: NAME SCRIPT CHECK..., on 5 Jan 2026 from 09:00.
  const replays = path.join(web.top, 'tests/replays');
  const lines = fs.readFileSync(path.join(replays, 'cases.txt'), 'utf8').split('\n');
  const cases = lines.filter((l) => l.trim() && !l.startsWith('#')).map((l) => l.trim().split(/\s+/));
  for (const [name, script, ...checks] of cases) {
    const shots = checks.filter((c) => c.startsWith('shot:')).map((c) => c.slice(5).split('='));
    if (checks.includes('known') || shots.length === 0) continue;
    test(name, async () => {
      const context = await web.newVisitor(browser, {}, web.startOfDayAt('09:00:00'));
      const { page } = await visit(context, null);
      const steps = web.parseScript(fs.readFileSync(path.join(replays, script), 'utf8'));
      const goldens = shots.map(([, golden]) => web.readPng(path.join(web.top, 'tests/golden', golden + '.png')));
      web.usePalette(goldens[0].palette);
      const taken = await web.play(page, steps);
      shots.forEach(([shot, golden], i) => assertSamePicture(golden, goldens[i], taken[shot]));
      await context.close();
    });
  }
});

describe('students kept in the browser', () => {
  let expected;
  before(() => {
    expected = web.runReplay(['lesson.script', 'resume.script']);
  });

  for (const how of ['reload', 'closed tab']) {
    test(`a lesson left on page 5 resumes there after a ${how}`, async () => {
      const context = await web.newVisitor(browser);
      const first = await visit(context, 'lesson.script');
      assertSamePicture('page5', expected.shots.page5, first.shots.page5);
      let page;
      if (how === 'reload') {
        await first.page.reload();
        page = first.page;
      } else {
        await first.page.close({ runBeforeUnload: true });
        page = await context.newPage();
        await page.goto(web.url);
      }
      // What the tab kept is what the replay's closed window kept, byte for
      // byte: the student, the lesson's page, the settings.
      await web.settle(page);
      const kept = await web.pageFiles(page);
      for (const name of ['Student.idx', 'Student.dtb', 'KLtt.ini']) {
        assert.ok(kept[name].equals(expected.files['lesson.script'][name]), `${name} as the replay left it`);
      }
      const shots = await web.play(page, web.readScript('resume.script'));
      assertSamePicture('select', expected.shots.select, shots.select);
      assertSamePicture('resumed', expected.shots.resumed, shots.resumed);
      assert.deepEqual(first.errors, []);
      await context.close();
    });
  }
});

describe('the title screen before the students are read', () => {
  // Holds the page's first read of the students' store until the test lets
  // it finish (window.releaseStoreRead).
  function holdStoreRead() {
    const transaction = IDBDatabase.prototype.transaction;
    const complete = Object.getOwnPropertyDescriptor(IDBTransaction.prototype, 'oncomplete');
    let held = [];
    window.releaseStoreRead = () => {
      const waiting = held;
      held = null;
      for (const f of waiting) f();
    };
    IDBDatabase.prototype.transaction = function (...args) {
      const t = transaction.apply(this, args);
      if (held && args[1] === 'readonly') {
        Object.defineProperty(t, 'oncomplete', {
          set(f) {
            complete.set.call(t, (e) => (held ? held.push(() => f(e)) : f(e)));
          },
        });
      }
      return t;
    };
  }

  test('shows while the store is read; keys typed on it act once the class is there', async () => {
    const expected = web.runReplay(['lesson.script', 'resume.script']);
    const title = web.runReplay(['screens.script']).shots.title;
    const context = await web.newVisitor(browser);
    const first = await visit(context, 'lesson.script');
    await web.waitStored(first.page);
    const page = first.page;
    await page.addInitScript(holdStoreRead);
    await page.reload();
    await page.waitForFunction(() => window.kltt && window.kltt.firstFrameMs !== null, null, { timeout: 10000 });
    assertSamePicture('title, the store still being read', title, await web.canvasIndices(page));
    assert.equal(await page.evaluate(() => window.kltt.running), false);
    // The first keys of the next visit, typed at once: the tutor takes them
    // and goes on only in the class's own folder.
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    await context.clock.runFor(2000);
    assertSamePicture('title, keys waiting', title, await web.canvasIndices(page));
    await page.evaluate(() => window.releaseStoreRead());
    const shots = await web.play(page, web.readScript('resume.script').slice(2));
    assertSamePicture('select', expected.shots.select, shots.select);
    assertSamePicture('resumed', expected.shots.resumed, shots.resumed);
    assert.deepEqual(first.errors, []);
    await context.close();
  });
});

describe('a slow load', () => {
  test('says it is loading once it has taken a while, and the title clears it', async () => {
    const context = await browser.newContext({ viewport: web.exactViewport });
    // The program comes slowly, as over a school's busy line.
    await context.route(/kltt\.[0-9a-f]{12}\.wasm$/, async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 1500));
      await route.continue();
    });
    const page = await context.newPage();
    const errors = web.errorsOf(page);
    await page.goto(web.url);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '', null, { timeout: 5000 });
    assert.equal(await page.locator('#status').textContent(), 'กำลังโหลด · Loading…');
    assert.equal(await page.evaluate(() => window.kltt.firstFrameMs), null, 'said before the title');
    await page.waitForFunction(() => window.kltt.firstFrameMs !== null, null, { timeout: 10000 });
    assert.equal(await page.locator('#status').textContent(), '');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('that fails says so, and not that it is still loading', async () => {
    const context = await browser.newContext({ viewport: web.exactViewport });
    await context.route(/kltt\.[0-9a-f]{12}\.wasm$/, (route) => route.abort());
    const page = await context.newPage();
    await page.goto(web.url);
    await page.waitForFunction(() => !document.getElementById('notice').hidden, null, { timeout: 10000 });
    assert.match(await page.locator('#notice').textContent(), /could not be loaded/);
    await page.waitForTimeout(600);  // past the moment a slow load says it is loading
    assert.equal(await page.locator('#status').textContent(), '');
    await context.close();
  });
});

describe('the canvas on the page', () => {
  // The canvas's own size and the picture's place in it.
  function canvasLayout(page) {
    return page.evaluate(() => {
      const c = document.getElementById('screen');
      const box = c.getBoundingClientRect();
      return { canvas: [c.width, c.height], shown: [box.width, box.height], place: { ...window.kltt.place } };
    });
  }

  async function layoutFor(page, viewport, wanted) {
    await page.setViewportSize({ width: viewport[0], height: viewport[1] });
    let got;
    for (let tries = 0; tries < 100; ++tries) {
      got = await canvasLayout(page);
      if (got.canvas[0] === wanted.canvas[0] && got.canvas[1] === wanted.canvas[1]) break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return got;
  }

  test('fills the window with the sharp picture, follows a resize, and full screen on its button and Alt+Enter', async () => {
    const expected = web.runReplay(['screens.script']).shots.title;
    const context = await web.newVisitor(browser);
    const { page } = await visit(context, null);
    // The picture area is the window less the button row (32 pixels).
    const cases = [
      { viewport: [640, 512], canvas: [640, 480], place: { x: 0, y: 0, width: 640, height: 480 } },
      // A laptop's 1366x768: 1024x768 in the middle.
      { viewport: [1366, 800], canvas: [1366, 768], place: { x: 171, y: 0, width: 1024, height: 768 } },
      { viewport: [1920, 1112], canvas: [1920, 1080], place: { x: 240, y: 0, width: 1440, height: 1080 } },
      { viewport: [1400, 1100], canvas: [1400, 1068], place: { x: 0, y: 9, width: 1400, height: 1050 } },
      { viewport: [1280, 992], canvas: [1280, 960], place: { x: 0, y: 0, width: 1280, height: 960 } },
      // Smaller than 640x480: the whole screen, shown smaller.
      { viewport: [480, 400], canvas: [640, 480], place: { x: 0, y: 0, width: 640, height: 480 }, shown: [480, 360] },
    ];
    for (const c of cases) {
      const got = await layoutFor(page, c.viewport, c);
      const where = `in ${c.viewport.join('x')}`;
      assert.deepEqual(got.canvas, c.canvas, where);
      assert.deepEqual(got.place, c.place, where);
      assert.deepEqual(got.shown, c.shown || c.canvas, where);
      if (c.place.width === 1024) await page.screenshot({ path: path.join(os.tmpdir(), 'kltt-web-1366x768.png') });
    }

    // At twice the size each screen pixel is a 2x2 block of its own colour.
    await layoutFor(page, [1280, 992], { canvas: [1280, 960] });
    const doubled = await page.evaluate(() => {
      const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 1280, 960).data;
      let s = '';
      for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
      return btoa(s);
    });
    const big = Buffer.from(doubled, 'base64');
    let wrong = 0;
    for (let y = 0; y < 960; ++y) {
      for (let x = 0; x < 1280; ++x) {
        const c = expected.palette[expected.indices[(y >> 1) * 640 + (x >> 1)]];
        const i = (y * 1280 + x) * 3;
        if ((big[i] << 16 | big[i + 1] << 8 | big[i + 2]) !== c) ++wrong;
      }
    }
    assert.equal(wrong, 0, 'pixels at 2x that are not their screen pixel');

    // Full screen: the picture area is the whole screen, the canvas follows.
    await layoutFor(page, [1366, 800], { canvas: [1366, 768] });
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await page.waitForFunction(() => {
      const c = document.getElementById('screen');
      const s = document.getElementById('stage');
      return c.width === Math.max(640, s.clientWidth) && c.height === Math.max(480, s.clientHeight);
    });
    // The button row is not part of full screen: Alt+Enter leaves it.
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);

    await layoutFor(page, [640, 512], { canvas: [640, 480] });
    const before = await web.canvasRgb(page);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await layoutFor(page, [640, 512], { canvas: [640, 480] });
    await web.settle(page);
    assert.ok(before.equals(await web.canvasRgb(page)), 'Alt+Enter is not a key for the tutor');
    assert.ok(web.difference(expected.indices, await web.canvasIndices(page)) === null, 'the title as the replay');
    await context.close();
  });

  test('a click lands on its screen pixel wherever the picture is', async () => {
    // The replay's clicks, played in a window where the picture is scaled
    // by 1.6 and moved right.
    const expected = web.runReplay(['clicks.script']).shots;
    const context = await web.newVisitor(browser, { viewport: { width: 1366, height: 800 } });
    const { page } = await visit(context, null);
    const steps = web.readScript('clicks.script').filter((s) => !s.shot);
    await web.play(page, steps);
    await page.setViewportSize(web.exactViewport);
    await page.waitForFunction(() => window.kltt.place.width === 640);
    const shots = await web.play(page, web.parseScript('shot end\n'));
    const names = Object.keys(expected);
    assertSamePicture('after the clicks', expected[names[names.length - 1]], shots.end);
    await context.close();
  });
});

describe('keys', () => {
  test('the tones the replay logs sound through Web Audio, at the same moments', async () => {
    const dir = web.freshDataFolder();
    const tonesFile = path.join(dir, 'tones.txt');
    web.runReplay(['screens.script'], dir, ['--tones', tonesFile]);
    const expected = fs.readFileSync(tonesFile, 'utf8').trim().split('\n').map((l) => l.split(' ').map(Number));
    assert.ok(expected.length >= 2, 'the script makes a tone');

    const context = await web.newVisitor(browser);
    // Each change of the speaker's loudness, with the tone's frequency, at
    // the page's time of day.
    await context.addInitScript(() => {
      window.heardTones = [];
      let frequency = 0;
      const at = () => {
        const d = new Date();
        return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
      };
      const createOscillator = BaseAudioContext.prototype.createOscillator;
      BaseAudioContext.prototype.createOscillator = function () {
        const oscillator = createOscillator.call(this);
        const set = oscillator.frequency.setValueAtTime.bind(oscillator.frequency);
        oscillator.frequency.setValueAtTime = (value, time) => {
          frequency = value;
          return set(value, time);
        };
        return oscillator;
      };
      const createGain = BaseAudioContext.prototype.createGain;
      BaseAudioContext.prototype.createGain = function () {
        const gain = createGain.call(this);
        const set = gain.gain.setValueAtTime.bind(gain.gain);
        gain.gain.setValueAtTime = (value, time) => {
          window.heardTones.push([at(), value > 0 ? Math.round(frequency) : 0]);
          return set(value, time);
        };
        return gain;
      };
    });
    const { page } = await visit(context, 'screens.script');
    assert.deepEqual(await page.evaluate(() => window.heardTones), expected);
    await context.close();
  });

  test('a held key repeats as on the desktop', async () => {
    const expected = web.runReplay(['repeat.script']).shots;
    const context = await web.newVisitor(browser);
    const { page } = await visit(context, null);
    await web.play(page, web.parseScript('key Space\nkey Space\nkey Alt+F Enter\n'));
    await page.keyboard.down('KeyA');
    await context.clock.runFor(960);
    await page.keyboard.up('KeyA');
    const shots = await web.play(page, web.parseScript('shot held\n'));
    assertSamePicture('held', expected.held, shots.held);
    await context.close();
  });

  test('the keys the tutor reads never reach the browser, and the browser keeps its own shortcuts', async () => {
    const context = await web.newVisitor(browser);
    const { page } = await visit(context, null);
    await web.play(page, web.parseScript('key Space\nkey Space\n'));
    await page.evaluate(() => {
      window.seenKeys = [];
      document.addEventListener('keydown', (e) => window.seenKeys.push([e.code, e.defaultPrevented]));
    });
    const keys = ['Tab', 'Backspace', 'F1', 'F10', 'Alt+KeyF', 'Escape', 'Escape', 'Control+KeyA', 'Shift'];
    for (const k of keys) {
      await page.keyboard.press(k);
      await web.settle(page);
    }
    const seen = Object.fromEntries((await page.evaluate(() => window.seenKeys)).filter(([c]) => !c.startsWith('Alt')));
    for (const code of ['Tab', 'Backspace', 'F1', 'F10', 'KeyF', 'Escape', 'KeyA']) {
      assert.equal(seen[code], true, `${code} kept from the browser`);
    }
    assert.equal(seen.ShiftLeft, false, 'Shift alone is the browser\'s');

    // The browser's shortcuts, as the page receives them: not kept, and
    // never a key for the tutor. (Sent as events, so that the headless
    // browser does not really reload or close.)
    const shortcuts = [
      ['F5'], ['KeyR', 'ctrl'], ['KeyR', 'ctrl', 'shift'], ['KeyT', 'ctrl'], ['KeyW', 'ctrl'], ['KeyN', 'ctrl'],
      ['KeyL', 'ctrl'], ['Equal', 'ctrl'], ['Minus', 'ctrl'], ['Digit0', 'ctrl'], ['NumpadAdd', 'ctrl'], ['F11'],
      ['F12'], ['KeyI', 'ctrl', 'shift'], ['KeyJ', 'ctrl', 'shift'], ['Tab', 'ctrl'], ['KeyQ', 'meta'],
    ];
    const outcome = await page.evaluate((list) => {
      let tutorKeys = 0;
      const key = Module._kltt_web_key;
      Module._kltt_web_key = (...args) => {
        ++tutorKeys;
        return key(...args);
      };
      const out = [];
      for (const [code, ...mods] of list) {
        const init = { code, key: code, bubbles: true, cancelable: true };
        for (const m of mods) init[m + 'Key'] = true;
        const down = new KeyboardEvent('keydown', init);
        document.getElementById('screen').dispatchEvent(down);
        document.getElementById('screen').dispatchEvent(new KeyboardEvent('keyup', init));
        out.push([[code, ...mods].join('+'), down.defaultPrevented]);
      }
      Module._kltt_web_key = key;
      return { out, tutorKeys };
    }, shortcuts);
    for (const [name, prevented] of outcome.out) assert.equal(prevented, false, `${name} goes to the browser`);
    assert.equal(outcome.tutorKeys, 0, 'no shortcut reached the tutor');
    assert.equal(await page.evaluate(() => window.kltt.running), true);
    await context.close();
  });
});

describe('a file-error stop', () => {
  test('shows its message on the page', async () => {
    const context = await web.newVisitor(browser);
    const { page } = await visit(context, null);
    // The settings cut short while the title screen waits: the tutor reads
    // them after it.
    await page.evaluate(() => Module.FS.writeFile('/data/KLtt.ini', new Uint8Array([0, 1, 1])));
    await page.keyboard.press('Space');
    await web.settle(page);
    assert.equal(await page.evaluate(() => window.kltt.exitCode), 100);
    const text = await page.locator('#notice').textContent();
    assert.match(text, /I\/O error 100 \(read past end of file\) on read of KLtt\.ini/);
    assert.equal(await page.locator('#notice').isVisible(), true);
    await context.close();
  });
});

describe('one tab at a time', () => {
  test('a second tab says so and leaves the files alone', async () => {
    const context = await web.newVisitor(browser);
    const first = await visit(context, 'lesson.script');
    await web.waitStored(first.page);
    const before = await web.storedFiles(first.page);
    assert.ok(Object.keys(before).some((k) => k.endsWith('Student.idx')));

    const second = await context.newPage();
    await second.goto(web.url);
    await context.clock.runFor(2000);
    await second.waitForFunction(() => window.kltt && window.kltt.otherTab === true, null, { timeout: 10000 });
    const text = await second.locator('#notice').textContent();
    assert.match(text, /already open in another tab/);
    assert.equal(await second.evaluate(() => window.kltt.running), false);
    await context.clock.runFor(2000);
    assert.deepEqual(await web.storedFiles(first.page), before);

    // Once the first tab is gone, the second one starts with its students.
    await first.page.close({ runBeforeUnload: true });
    const shots = await web.play(second, web.readScript('resume.script'));
    const expected = web.runReplay(['lesson.script', 'resume.script']).shots;
    assertSamePicture('resumed in the second tab', expected.resumed, shots.resumed);
    assert.equal(await second.locator('#notice').isVisible(), false);
    assert.equal(await second.locator('#status').textContent(), '');
    await context.close();
  });
});

describe('offline', () => {
  test('after one visit the tutor starts with no network', async () => {
    const context = await web.newVisitor(browser);
    const { page } = await visit(context, null);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    await context.setOffline(true);
    const expected = web.runReplay(['screens.script']).shots;
    // The page's own address (which the browser answers from the store by
    // itself) and the other addresses of the page (which the worker
    // answers).
    for (const address of [null, 'index.html', '?from=bookmark']) {
      if (address === null) await page.reload();
      else await page.goto(new URL(address, web.url).href);
      const shots = await web.play(page, web.parseScript('shot title\n'));
      assertSamePicture(`title offline at ${address || 'a reload'}`, expected.title, shots.title);
    }
    await context.close();
  });

  test('in a folder whose name holds a space and pattern characters, too', async () => {
    // A school's server often has the page in a folder of its own.
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'kltt-folder-'));
    fs.cpSync(web.site, path.join(parent, 'kltt (2)+x'), { recursive: true });
    const server2 = await web.startServer(parent, 0);
    try {
      const address = new URL('kltt%20(2)+x/', server2.url).href;
      const context = await web.newVisitor(browser);
      const page = await context.newPage();
      await page.goto(address);
      await page.waitForFunction(() => window.kltt && window.kltt.firstFrameMs !== null, null, { timeout: 10000 });
      await page.evaluate(() => navigator.serviceWorker.ready);
      await context.setOffline(true);
      const expected = web.runReplay(['screens.script']).shots;
      for (const visit of [null, 'index.html']) {
        if (visit === null) await page.reload();
        else await page.goto(new URL(visit, address).href);
        const shots = await web.play(page, web.parseScript('shot title\n'));
        assertSamePicture(`title offline in the folder at ${visit || 'a reload'}`, expected.title, shots.title);
      }
      await context.close();
    } finally {
      server2.kill();
      fs.rmSync(parent, { recursive: true, force: true });
    }
  });
});

describe('backup', () => {
  test('saved, data erased through Options, loaded: the students are back', async () => {
    const context = await web.newVisitor(browser);
    const { page, errors } = await visit(context, null);
    await web.play(page, web.parseScript('key Space\nkey Space\nkey Alt+F Enter\ntype l,=kp\nkey Enter\n'));
    await web.waitStored(page);
    const registered = web.studentFiles(await web.pageFiles(page));

    const downloading = page.waitForEvent('download');
    await page.click('#backup-save');
    const download = await downloading;
    const backup = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kltt-backup-')), 'class.kltt');
    await download.saveAs(backup);

    await web.play(page, web.parseScript('key Alt+O Down Down Enter\nkey Enter\n'));
    await web.waitStored(page);
    const erased = web.studentFiles(await web.pageFiles(page));
    const empty = fs.readFileSync(path.join(web.delivered, 'Student.idx'));
    assert.ok(erased.idx.equals(empty), 'Options erased the students');

    // A file that is no backup is refused and changes nothing: one cut
    // short, one naming the folder or its parent, one without the settings.
    const bogusFiles = [
      'KLTT-BACKUP-1\nKLtt.ini\n999\nshort',
      'KLTT-BACKUP-1\nKLtt.ini\n1\nx..\n1\nx',
      'KLTT-BACKUP-1\n.\n1\nxKLtt.ini\n1\nx',
      'KLTT-BACKUP-1\nStudent.idx\n1\nx',
    ];
    for (const [i, text] of bogusFiles.entries()) {
      const bogus = path.join(path.dirname(backup), `notes-${i}.kltt`);
      fs.writeFileSync(bogus, text);
      const refused = page.waitForEvent('dialog');
      const choosingBogus = page.waitForEvent('filechooser');
      await page.click('#backup-load');
      await (await choosingBogus).setFiles(bogus);
      const alert = await refused;
      assert.equal(alert.type(), 'alert', text);
      assert.match(alert.message(), /not a backup/, text);
      await alert.accept();
      assert.ok(web.studentFiles(await web.pageFiles(page)).idx.equals(empty), text);
      assert.equal(await page.evaluate(() => window.kltt.running), true, text);
    }

    page.once('dialog', (dialog) => dialog.accept());
    const choosing = page.waitForEvent('filechooser');
    await page.click('#backup-load');
    const chooser = await choosing;
    const reloaded = page.waitForEvent('load');
    await chooser.setFiles(backup);
    await reloaded;
    await web.settle(page);
    const back = web.studentFiles(await web.pageFiles(page));
    assert.ok(back.idx.equals(registered.idx), 'Student.idx as it was');
    assert.ok(back.dtb.equals(registered.dtb), 'Student.dtb as it was');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('storage that fails', () => {
  const warningText = /Progress is not being kept in this browser .*Save backup/s;
  const thaiWarning = /ไม่ได้ถูกเก็บไว้ในเบราว์เซอร์นี้/;

  // Each way a browser refuses: the tutor starts all the same, works in
  // memory and says so in both languages.
  const refusals = [
    {
      name: 'IndexedDB missing',
      why: /IndexedDB is not available/,
      shim: () => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }),
    },
    {
      name: 'IndexedDB refused',
      why: /SecurityError/,
      shim: () => {
        IDBFactory.prototype.open = () => {
          throw new DOMException('The user denied permission to access the database.', 'SecurityError');
        };
      },
    },
    {
      name: 'IndexedDB failing to open',
      why: /IndexedDB/,
      shim: () => {
        IDBFactory.prototype.open = function () {
          const request = {};
          Promise.resolve().then(() => {
            request.error = new DOMException('Internal error opening backing store.', 'UnknownError');
            if (request.onerror) request.onerror.call(request, { preventDefault() {}, target: request });
          });
          return request;
        };
      },
    },
    {
      name: 'localStorage throwing',
      why: /localStorage SecurityError/,
      shim: () => Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get() {
          throw new DOMException('Access is denied for this document.', 'SecurityError');
        },
      }),
    },
  ];
  for (const r of refusals) {
    test(`${r.name}: the tutor runs in memory and the page says progress is not kept`, async () => {
      const expected = web.runReplay(['screens.script']).shots;
      const context = await web.newVisitor(browser);
      await context.addInitScript(r.shim);
      const { page, errors, shots } = await visit(context, 'screens.script');
      assertSamePicture('main', expected.main, shots.main);
      assert.equal(await page.locator('#warning').isVisible(), true);
      const text = await page.locator('#warning').textContent();
      assert.match(text, warningText);
      assert.match(text, thaiWarning);
      assert.match(text, r.why);
      assert.equal(await page.locator('#notice').isVisible(), false, 'no notice over the picture');
      assert.equal(await page.locator('#status').textContent(), '', 'not "Loading" any more');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('a full quota: the warning, work goes on, and the store gets through once there is room', async () => {
    const context = await web.newVisitor(browser);
    const page = await context.newPage();
    const errors = web.errorsOf(page);
    const cdp = await context.newCDPSession(page);
    const origin = new URL(web.url).origin;
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    await page.goto(web.url);
    await web.play(page, web.parseScript('key Space\nkey Space\nkey Alt+F Enter\ntype l,=kp\nkey Enter\n'));
    await page.waitForFunction(() => window.kltt.failedStores > 0 && !window.kltt.syncing);
    assert.equal(await page.locator('#warning').isVisible(), true);
    assert.match(await page.locator('#warning').textContent(), /QuotaExceededError/);
    const inMemory = web.studentFiles(await web.pageFiles(page));
    assert.ok(!inMemory.idx.equals(fs.readFileSync(path.join(web.delivered, 'Student.idx'))), 'the student is in memory');
    const none = await web.storedFiles(page);
    assert.ok(!Object.keys(none).some((k) => k.endsWith('Student.idx')), 'nothing stored while the quota is full');

    // Room again: the next try stores the student, and the warning goes.
    await cdp.send('Storage.overrideQuotaForOrigin', { origin });
    await page.clock.runFor(6000);
    await page.waitForFunction(() => window.kltt.syncs > 0 && !window.kltt.syncing);
    assert.equal(await page.locator('#warning').isVisible(), false);
    const stored = await web.storedFiles(page);
    const idx = Object.entries(stored).find(([k]) => k.endsWith('Student.idx'));
    assert.ok(idx && Buffer.from(idx[1].split(':')[1], 'base64').equals(inMemory.idx), 'the student as in memory');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the page going while nothing can be stored: the students come back without a history too big to keep', async () => {
    const context = await web.newVisitor(browser);
    const page = await context.newPage();
    const errors = web.errorsOf(page);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(web.url).origin, quotaSize: 1 });
    await page.goto(web.url);
    await web.play(page, web.parseScript('key Space\nkey Space\nkey Alt+F Enter\ntype l,=kp\nkey Enter\n'));
    await page.waitForFunction(() => window.kltt.failedStores > 0 && !window.kltt.syncing);
    // A year of typed lines, larger than all localStorage holds.
    await page.evaluate(() => Module.FS.writeFile('/data/Student.his', new Uint8Array(12 * 1024 * 1024).fill(65)));
    const inMemory = web.studentFiles(await web.pageFiles(page));
    await page.reload();
    await web.settle(page);
    const back = web.studentFiles(await web.pageFiles(page));
    assert.ok(back.idx.equals(inMemory.idx) && back.dtb.equals(inMemory.dtb), 'the student as the page left it');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a damaged backup', () => {
  // An entry of a backup: [name, bytes] pairs as one file.
  function backupOf(entries) {
    const parts = [Buffer.from('KLTT-BACKUP-1\n')];
    for (const [name, bytes] of entries) parts.push(Buffer.from(`${name}\n${bytes.length}\n`, 'latin1'), bytes);
    return Buffer.concat(parts);
  }
  function entriesOf(backup) {
    const entries = [];
    let at = 'KLTT-BACKUP-1\n'.length;
    while (at < backup.length) {
      const nameEnd = backup.indexOf(10, at);
      const sizeEnd = backup.indexOf(10, nameEnd + 1);
      const size = Number(backup.toString('latin1', nameEnd + 1, sizeEnd));
      entries.push([backup.toString('latin1', at, nameEnd), backup.subarray(sizeEnd + 1, sizeEnd + 1 + size)]);
      at = sizeEnd + 1 + size;
    }
    return entries;
  }

  test('is refused with what is wrong, and the class stays as it was', async () => {
    const context = await web.newVisitor(browser);
    const { page, errors } = await visit(context, null);
    await web.play(page, web.parseScript('key Space\nkey Space\nkey Alt+F Enter\ntype l,=kp\nkey Enter\n'));
    await web.waitStored(page);
    const downloading = page.waitForEvent('download');
    await page.click('#backup-save');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kltt-damaged-'));
    const good = path.join(dir, 'good.kltt');
    await (await downloading).saveAs(good);
    const backup = fs.readFileSync(good);
    const entries = entriesOf(backup);
    assert.deepEqual(entries.map(([n]) => n).sort(), ['KLtt.ini', 'Student.dtb', 'Student.idx']);
    const classBefore = await web.pageFiles(page);
    const storedBefore = await web.storedFiles(page);

    const withEntry = (name, change) => backupOf(entries.map(([n, b]) => (n === name ? change(n, Buffer.from(b)) : [n, b])));
    const cases = [
      {
        name: 'a flipped byte in an entry name',
        bytes: withEntry('Student.dtb', (n, b) => ['Student.dtc', b]),
        says: /"Student\.dtc", which is no file of a class/,
      },
      {
        name: 'a flipped high bit in an entry name',
        bytes: withEntry('Student.idx', (n, b) => ['Stud\xe5nt.idx', b]),
        says: /"Stud\\xe5nt\.idx"/,
      },
      {
        name: 'a student record damaged',
        bytes: withEntry('Student.dtb', (n, b) => {
          b.writeInt16LE(7, 64);  // record 1's status
          return [n, b];
        }),
        says: /I\/O error 100 .*Student\.dtb/,
      },
      {
        name: 'the data file cut short',
        bytes: withEntry('Student.dtb', (n, b) => [n, b.subarray(0, 64)]),
        says: /I\/O error 100 .*Student\.dtb/,
      },
      {
        name: 'an entry of the right name far too large',
        huge: (fd) => {
          fs.writeSync(fd, backupOf(entries.filter(([n]) => n !== 'Student.dtb')));
          fs.writeSync(fd, Buffer.from('Student.dtb\n3000000000\n'));
        },
        says: /Student\.dtb is 3000000000 bytes, more than the tutor ever writes/,
      },
      {
        name: 'a huge extra entry',
        huge: (fd) => {
          fs.writeSync(fd, backup);
          fs.writeSync(fd, Buffer.from('Notes\n3000000000\n'));
        },
        says: /"Notes", which is no file of a class/,
      },
      {
        name: 'more after the last file',
        bytes: Buffer.concat([backup, Buffer.from('xyz')]),
        says: /an entry's name is cut short/,
      },
    ];
    for (const c of cases) {
      const file = path.join(dir, `${c.name.replace(/\W+/g, '-')}.kltt`);
      if (c.huge) {
        // 3 GB on the disk's books, almost nothing in it: the page must
        // refuse it from its first bytes.
        const fd = fs.openSync(file, 'w');
        c.huge(fd);
        fs.ftruncateSync(fd, 3000000200);
        fs.closeSync(fd);
      } else {
        fs.writeFileSync(file, c.bytes);
      }
      const refused = page.waitForEvent('dialog');
      const choosing = page.waitForEvent('filechooser');
      await page.click('#backup-load');
      await (await choosing).setFiles(file);
      const alert = await refused;
      assert.equal(alert.type(), 'alert', c.name);
      assert.match(alert.message(), /not a backup of the Kelvarind Typing Tutor, or it is damaged/, c.name);
      assert.match(alert.message(), /ไม่ได้ใช้ไฟล์/, c.name);
      assert.match(alert.message(), c.says, c.name);
      await alert.accept();
      const now = await web.pageFiles(page);
      for (const name of ['KLtt.ini', 'Student.idx', 'Student.dtb']) {
        assert.ok(now[name].equals(classBefore[name]), `${c.name}: ${name} as it was`);
      }
      assert.equal(await page.evaluate(() => window.kltt.running), true, c.name);
      fs.rmSync(file);
    }
    assert.deepEqual(await web.storedFiles(page), storedBefore, 'nothing stored changed');
    // The tutor goes on: the registered student's name is still there to find.
    const shots = await web.play(page, web.parseScript('key Esc\nkey Esc\nshot after\n'));
    assert.ok(shots.after);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('updates', () => {
  test('a half deploy never breaks the page; a whole one reaches it with a notice, then at the next load', async () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kltt-deploy-'));
    const made = Object.keys(JSON.parse(fs.readFileSync(path.join(web.site, 'kltt-set.json'), 'utf8')).files);
    // The next build: the page's script and style changed, the program not.
    const program = path.join(work, 'program');
    fs.cpSync(path.join(web.site, '..', 'program'), program, { recursive: true });
    fs.appendFileSync(path.join(program, 'kltt.css'), '/* next build */\n');
    fs.appendFileSync(path.join(program, 'kltt-page.js'), '// next build\n');
    const next = path.join(work, 'next');
    const made2 = spawnSync('cmake', [`-DPROGRAM=${program}`, `-DSITE=${next}`, `-DFILES=${made.join(',')}`,
      `-DTEMPLATES=${path.join(web.top, 'platform/web')}`, '-P', path.join(web.top, 'platform/web/site.cmake')]);
    assert.equal(made2.status, 0, String(made2.stderr));
    const oldSet = JSON.parse(fs.readFileSync(path.join(web.site, 'kltt-set.json'), 'utf8'));
    const newSet = JSON.parse(fs.readFileSync(path.join(next, 'kltt-set.json'), 'utf8'));
    assert.notEqual(newSet.set, oldSet.set);

    const live = path.join(work, 'live');
    fs.cpSync(web.site, live, { recursive: true });
    const server2 = await web.startServer(live, 0);
    const site = server2.url;
    const expected = web.runReplay(['screens.script']).shots.title;
    const context = await browser.newContext({ viewport: web.exactViewport });
    try {
      const page = await context.newPage();
      const errors = web.errorsOf(page);
      const running = async (set) => {
        await page.waitForFunction(() => window.kltt && window.kltt.waitingForKey, null, { timeout: 10000 });
        assert.equal(await page.evaluate(() => window.kltt.version), set);
        assert.equal(web.difference(expected.indices, await web.canvasIndices(page)), null, 'the title screen');
      };
      await page.goto(site);
      await running(oldSet.set);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });

      // Half deployed: the new page and worker, the new style, but not yet
      // the new script, beside the old files.
      const newFiles = Object.values(newSet.files);
      const missing = newSet.files['kltt-page.js'];
      for (const f of ['index.html', 'sw.js', 'kltt-set.json', ...newFiles]) {
        if (f !== missing) fs.copyFileSync(path.join(next, f), path.join(live, f));
      }
      for (let visit = 0; visit < 2; ++visit) {
        await page.reload();
        await running(oldSet.set);
        // The new worker tries to install and cannot: its set is not whole.
        await page.evaluate(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          await r.update().catch(() => {});
          while (r.installing) await new Promise((resolve) => setTimeout(resolve, 20));
        });
        const stores = await page.evaluate(() => caches.keys());
        assert.ok(!stores.includes('kltt-' + newSet.set), 'no store of the half set');
        assert.equal(await page.evaluate(() => window.kltt.newVersion || false), false);
      }
      // A first visit meanwhile says it could not load, rather than nothing.
      const fresh = await browser.newContext({ viewport: web.exactViewport });
      const first = await fresh.newPage();
      await first.goto(site);
      await first.waitForFunction(() => !document.getElementById('notice').hidden);
      assert.match(await first.locator('#notice').textContent(), /could not be loaded\. Reload the page in a moment/);
      await fresh.close();

      // Whole: the open page hears of the new version and offers a reload;
      // the reload brings it.
      fs.copyFileSync(path.join(next, missing), path.join(live, missing));
      await page.reload();
      await running(oldSet.set);
      // (The browser looks for a new worker as the page loads; asked again
      // here until it has, since that look may have come too early.)
      const heard = await page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        for (let tries = 0; tries < 50 && !window.kltt.newVersion; ++tries) {
          if (!r.installing && !r.waiting) await r.update().catch(() => {});
          await new Promise((resolve) => setTimeout(resolve, 200));
        }
        return window.kltt.newVersion === true;
      });
      assert.equal(heard, true, 'the page heard of the new version');
      assert.equal(await page.locator('#reload').isVisible(), true);
      assert.match(await page.locator('#status').textContent(), /A new version is ready/);
      const loaded = page.waitForEvent('load');
      await page.click('#reload');
      await loaded;
      await running(newSet.set);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      server2.kill();
    }
  });
});

describe('a device with no keyboard', () => {
  test('the page says the tutor needs one, and goes on once a key comes', async () => {
    const expected = web.runReplay(['screens.script']).shots;
    const context = await web.newVisitor(browser, { hasTouch: true, isMobile: true, viewport: web.exactViewport });
    const { page, errors } = await visit(context, null);
    assert.equal(await page.evaluate(() => matchMedia('(any-pointer: fine)').matches), false, 'a touch-only device');
    assert.equal(await page.locator('#notice').isVisible(), true);
    const text = await page.locator('#notice').textContent();
    assert.match(text, /This typing tutor needs a keyboard\. Attach a keyboard/);
    assert.match(text, /ต้องใช้แป้นพิมพ์/);
    // A keyboard attached: its first key takes the notice away and is the
    // tutor's as any key is.
    const shots = await web.play(page, web.parseScript('key Space\nkey Space\nkey Alt+F Enter\ntype l,=\nshot register\n'));
    assert.equal(await page.locator('#notice').isVisible(), false);
    assertSamePicture('register', expected.register, shots.register);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a desktop with a mouse gets no such notice', async () => {
    const context = await web.newVisitor(browser);
    const { page } = await visit(context, null);
    assert.equal(await page.locator('#notice').isVisible(), false);
    await context.close();
  });
});

describe('the page\'s own Thai font', () => {
  test('the buttons, the notices and the warning are drawn in it, every Thai character from it', async () => {
    const context = await web.newVisitor(browser, { hasTouch: true, isMobile: true });
    await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
    const { page } = await visit(context, null);
    await page.evaluate(() => document.fonts.ready);
    const faces = await page.evaluate(() => [...document.fonts].map((f) => [f.family, f.status]));
    assert.deepEqual(faces, [['Kltt Thai', 'loaded']]);
    // Which fonts the browser really drew each text with: only the page's
    // own (a font of its own, not one of the system's).
    const cdp = await context.newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    for (const selector of ['#fullscreen', '#backup-save', '#backup-load', '#notice', '#warning']) {
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      assert.ok(fonts.length > 0, selector);
      for (const f of fonts) assert.equal(f.isCustomFont, true, `${selector} drawn in ${JSON.stringify(fonts)}`);
    }
    assert.match(await page.locator('#backup-save').textContent(), /สำรองข้อมูล/);
    await context.close();
  });
});
