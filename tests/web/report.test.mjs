// The class report in a real browser: the page kltt-students writes opens
// with no console error and no request beyond itself, names every pupil
// (markup in a name stays text), draws its charts and heat maps, and prints
// a pupil a page; the tutor's page builds the same report from the class it
// keeps and offers it for download.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as web from './support.mjs';

const build = path.dirname(web.replay);
const students = path.join(build, 'tools/kltt-students/kltt-students');
const sampleClass = path.join(build, 'tools/sampleclass/kltt-sample-class');

// The page on a free port of its own: node runs the test files side by side.
let pageUrl;

let server;
let browser;

before(async () => {
  server = await web.startServer(undefined, 0);
  pageUrl = server.url;
  browser = await web.launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

function run(program, args) {
  const result = spawnSync(program, args, { encoding: 'utf8' });
  assert.equal(result.status, 0, `${program} ${args.join(' ')}: ${result.stderr}`);
  return result;
}

describe('class report', () => {
  test('opens without errors or requests, names the pupils and draws their charts', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kltt-report-'));
    run(students, ['--create', dir]);
    run(sampleClass, [dir, '12', '300', '--tricky-names']);
    const file = path.join(dir, 'report.html');
    run(students, [dir, '--report', file, '--today', '2026-03-13']);

    const context = await browser.newContext();
    const page = await context.newPage();
    const problems = [];
    const requests = [];
    page.on('console', (m) => {
      if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text());
    });
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('request', (r) => requests.push(r.url()));
    const url = 'file://' + file;
    await page.goto(url);
    const seen = await page.evaluate(() => {
      const q = (s) => document.querySelectorAll(s).length;
      return {
        rows: q('table.class tbody tr'),
        names: [...document.querySelectorAll('td.name')].map((td) => td.firstChild.textContent),
        boldInNames: q('td.name b') + q('section.pupil h2 b'),
        headings: [...document.querySelectorAll('section.pupil h2')].map((h) => h.textContent),
        sections: q('section.pupil'),
        charts: q('section.pupil svg.chart'),
        lines: q('section.pupil svg.chart path.line'),
        points: q('section.pupil svg.chart circle.pt'),
        keyboards: q('svg.kb'),
        keys: q('svg.kb rect.key'),
        hotKeys: [...document.querySelectorAll('svg.kb rect.key')].filter((r) => r.getAttribute('fill') !== '#ffffff')
          .length,
        flagged: q('tr.idle') + q('tr.stalled'),
        scripts: q('script'),
      };
    });
    assert.deepEqual(problems, []);
    assert.deepEqual(requests, [url], 'no request beyond the page itself');
    assert.equal(seen.rows, 12);
    assert.equal(seen.names[0], '<b>bold</b>');
    assert.equal(seen.names[1], '=1+1');
    assert.equal(seen.headings[0], '<b>bold</b>');
    assert.equal(seen.boldInNames, 0, 'markup in a name stays text');
    assert.equal(seen.sections, 12);
    assert.equal(seen.charts, 12);
    assert.ok(seen.lines >= 12 * 2, `${seen.lines} chart lines`);
    assert.ok(seen.points >= 12 * 10, `${seen.points} chart points`);
    assert.equal(seen.keyboards, 2 + 2 * 12);
    assert.equal(seen.keys, seen.keyboards * 48);
    assert.ok(seen.hotKeys > 100, `${seen.hotKeys} keys coloured by misses`);
    assert.ok(seen.flagged > 0, 'idle or stalled pupils stand out');
    assert.equal(seen.scripts, 0);
    // Printed, every pupil starts a page of A4.
    await page.emulateMedia({ media: 'print' });
    const breaks = await page.evaluate(() =>
      [...document.querySelectorAll('section.pupil')].map((s) => getComputedStyle(s).breakBefore));
    assert.ok(breaks.every((b) => b === 'page'), breaks.join());
    const pdf = await page.pdf({ format: 'A4' });
    assert.ok(pdf.length > 10000);
    await page.emulateMedia({ media: 'screen' });
    const shot = path.join(os.tmpdir(), 'kltt-class-report.png');
    await page.screenshot({ path: shot, fullPage: false });
    console.log(`the report as the browser shows it: ${shot}`);
    await context.close();
  });

  test("the page's button builds the report of the class it keeps", async () => {
    const context = await web.newVisitor(browser);
    const page = await context.newPage();
    const errors = web.errorsOf(page);
    await page.goto(pageUrl);
    // A pupil registers (the keys of สมชาย) and types the first line of Thai
    // exercise 1, on page 11, with two misses (k for s, l for d).
    await web.play(page, web.parseScript(
      'key Space\nkey Space\nkey Alt+F Enter\ntype l,=kp\nkey Enter\nkey Alt+L Enter\n' +
      'key Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter\nkey Space\n' +
      'type aaa sks ddd fff aaa sss dld fff asdf\nkey Space\nkey Space\nkey Esc\n'));
    const downloading = page.waitForEvent('download');
    await page.click('#class-report');
    const download = await downloading;
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kltt-page-report-')), 'report.html');
    await download.saveAs(file);
    const html = fs.readFileSync(file, 'utf8');
    assert.match(download.suggestedFilename(), /^class-report-\d{4}-\d{2}-\d{2}\.html$/);
    assert.match(html, /Content-Security-Policy/);
    assert.match(html, /<h2>สมชาย<\/h2>/);
    assert.match(html, /1 คน · pupils · 1 บรรทัด · lines typed/);
    assert.match(html, /<li>ห→า ×1 <small>TH<\/small><\/li>/);
    assert.match(html, /<li>ก→ส ×1 <small>TH<\/small><\/li>/);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
