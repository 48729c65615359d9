// The d88cut page in Debian's Chromium, driven by playwright-core: the page
// must cut exactly the bytes the native d88cut cuts, say what the tool says,
// draw the disk, refuse a file that is not an image in plain words, and work
// with the keyboard alone. Every image comes from the project's own image
// writer (make_sample of the native build). Nothing may leave 127.0.0.1.
//
// SITE_DIR: build/web/site; NATIVE_DIR: a native build with make_sample,
// d88cut and d88ls; OUT_DIR: where screenshots go; CHROMIUM: the browser
// (default /usr/bin/chromium).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const site = path.resolve(process.env.SITE_DIR);
const native = path.resolve(process.env.NATIVE_DIR);
const out = path.resolve(process.env.OUT_DIR || '.');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'd88cut-page-'));
const cutNames = ['PROG', 'PROG2', 'MUSIC'];

let server;
let origin;
let browser;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// A plain static server for the site folder, as any host would be.
function serve() {
  server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = path.join(site, decodeURIComponent(url.pathname));
    if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    if (!file.startsWith(site) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'content-type': types[path.extname(file)] || 'application/octet-stream',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      origin = `http://127.0.0.1:${server.address().port}`;
      resolve();
    });
  });
}

function makeSample(name, ...options) {
  const file = path.join(scratch, name);
  execFileSync(path.join(native, 'make_sample'), [...options, file]);
  return file;
}

// What the native d88cut prints and writes for `file`.
function nativeCut(file) {
  const folder = fs.mkdtempSync(path.join(scratch, 'native-'));
  const stdout = execFileSync(path.join(native, 'd88cut'), [file], { cwd: folder }).toString();
  const files = {};
  for (const name of cutNames) {
    const written = path.join(folder, name);
    if (fs.existsSync(written)) files[name] = fs.readFileSync(written);
  }
  return { lines: stdout.split('\n').filter((line) => line !== ''), files };
}

function nativeListing(file) {
  return JSON.parse(execFileSync(path.join(native, 'd88ls'), ['--json', file]).toString());
}

before(async () => {
  await serve();
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update',
      '--disable-sync',
      // Any host but the test server is unreachable.
      '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
    ],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// A fresh page, ready to cut; `outside` collects any request that would
// leave the test server.
async function openPage(colorScheme = 'light') {
  const context = await browser.newContext({ acceptDownloads: true, colorScheme });
  const outside = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(`${origin}/`)) return route.continue();
    outside.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${origin}/`);
  await page.waitForSelector('body[data-state="ready"]');
  return { page, context, outside, errors };
}

async function cut(page, file) {
  await page.setInputFiles('#image-file', file);
  await page.waitForSelector('body[data-state="done"]');
}

async function download(page, name) {
  const [saved] = await Promise.all([
    page.waitForEvent('download'),
    page.click(`a[download="${name}"]`),
  ]);
  return fs.readFileSync(await saved.path());
}

const toolLines = (page) => page.$eval('#messages .tool-output', (pre) => pre.textContent.split('\n'));
const cellsWith = (page, selector) =>
  page.$$eval(`#track-map ${selector}`, (cells) => cells.map((cell) => Number(cell.dataset.track)));

// The page's files are the native tool's, byte for byte, and its links
// name them with their sizes.
async function expectNativeFiles(page, expected) {
  const names = await page.$$eval('#files a[download]', (links) => links.map((link) => link.download));
  assert.deepEqual(names, Object.keys(expected));
  for (const [name, bytes] of Object.entries(expected)) {
    assert.ok((await download(page, name)).equals(bytes), `${name} differs from the native d88cut's`);
    const size = await page.$eval(`a[download="${name}"] + .size`, (span) => span.textContent);
    assert.equal(size, `(${bytes.length.toLocaleString('en')} bytes)`);
  }
}

test('the sample image: the native files, the tool\'s lines, the whole disk', async () => {
  const sample = makeSample('sample.d88');
  const expected = nativeCut(sample);
  const { page, context, outside, errors } = await openPage();
  await cut(page, sample);
  assert.deepEqual(await toolLines(page), expected.lines);
  assert.deepEqual(expected.lines, ['cutting ... PROG', 'cutting ... PROG2', 'cutting ... MUSIC']);
  await expectNativeFiles(page, expected.files);

  assert.equal((await cellsWith(page, '.track')).length, 164);
  assert.deepEqual(await cellsWith(page, '.present'), [...Array(80).keys()]);
  assert.deepEqual(await cellsWith(page, '.odd'), []);
  assert.deepEqual(await cellsWith(page, '.stop'), []);
  assert.deepEqual(await cellsWith(page, '.cut'), [19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 44]);
  assert.deepEqual(outside, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a damaged image: where and why each cut stops, in d88ls\'s words', async () => {
  const damaged = makeSample('damaged.d88', '--damaged');
  const expected = nativeCut(damaged);
  const listing = nativeListing(damaged);
  for (const scheme of ['light', 'dark']) {
    const { page, context, outside, errors } = await openPage(scheme);
    await cut(page, damaged);
    assert.deepEqual(await toolLines(page), expected.lines);
    await expectNativeFiles(page, expected.files);

    // Track 21 holds a short sector, 27 is absent, 44's first sector has
    // another size code, 60's entry points into the header.
    assert.deepEqual(await cellsWith(page, '.stop'), [21, 27, 44]);
    assert.deepEqual(await cellsWith(page, '.odd'), [21, 44, 60]);
    assert.ok((await cellsWith(page, '.absent')).includes(27));
    const summaries = await page.$$eval('#cuts [data-cut]', (lines) => lines.map((line) => line.textContent));
    assert.deepEqual(summaries, listing.cuts.map((entry) => entry.summary));
    assert.match(summaries[1], /stops at track 27, C13 H1 R1 N1: the track is absent/);

    // The map's details say the same, for the track under the cursor.
    await page.click('#track-map [data-track="44"]');
    const detailsText = await page.textContent('#track-details');
    assert.match(detailsText, /MUSIC stops here: no record with that ID on the track/);
    assert.match(detailsText, /C22 H0 R1 N2/);
    assert.deepEqual(outside, []);
    assert.deepEqual(errors, []);
    await page.screenshot({ path: path.join(out, `screenshot-${scheme}.png`), fullPage: true });
    await context.close();
  }
});

test('a file that is not a D88 image is said so in plain words', async () => {
  const notAnImage = path.join(scratch, 'notes.txt');
  fs.writeFileSync(notAnImage, 'These are not the sectors you are looking for.\n'.repeat(10));
  const { page, context } = await openPage();
  await cut(page, notAnImage);
  const said = await page.textContent('#messages');
  assert.match(said, /No complete disk image was found in this file: 470 bytes were read/);
  assert.equal(await page.$('#messages .tool-output'), null);
  assert.deepEqual(await page.$$eval('#files a', (links) => links.length), 0);
  assert.equal(await page.$eval('#disk', (section) => section.hidden), true);
  await context.close();
});

test('several disk images: the others are listed, the first is cut', async () => {
  const both = path.join(scratch, 'both.d88');
  fs.writeFileSync(both, Buffer.concat([
    fs.readFileSync(makeSample('first.d88', '--damaged')),
    fs.readFileSync(makeSample('second.d88')),
  ]));
  const expected = nativeCut(both);
  const { page, context } = await openPage();
  await cut(page, both);
  await expectNativeFiles(page, expected.files);
  const images = await page.textContent('#images');
  assert.match(images, /This file holds 2 disk images\. d88cut cuts from the first \(image 0\)/);
  assert.match(images, /Image 1: "SAMPLE 2D", media type 2D, 348,848 bytes, 80 tracks present/);
  await context.close();
});

test('an image dropped anywhere on the page is cut', async () => {
  const sample = makeSample('dropped.d88');
  const expected = nativeCut(sample);
  const { page, context } = await openPage();
  const bytes = [...fs.readFileSync(sample)];
  const transfer = await page.evaluateHandle((data) => {
    const dataTransfer = new DataTransfer();
    dataTransfer.items.add(new File([new Uint8Array(data)], 'dropped.d88'));
    return dataTransfer;
  }, bytes);
  await page.dispatchEvent('body', 'dragenter', { dataTransfer: transfer });
  assert.equal(await page.$eval('#drop-zone', (zone) => zone.hidden), false);
  await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
  await page.waitForSelector('body[data-state="done"]');
  assert.equal(await page.$eval('#drop-zone', (zone) => zone.hidden), true);
  await expectNativeFiles(page, expected.files);
  await context.close();
});

test('the keyboard alone chooses, cuts, downloads and walks the map', async () => {
  const sample = makeSample('keyboard.d88');
  const expected = nativeCut(sample);
  const { page, context } = await openPage();
  // Listening turns on Playwright's interception of file choosers; it is
  // done before the keys are pressed, since turning it on is not awaited.
  const chooserShown = page.waitForEvent('filechooser');
  const focused = () => page.evaluate(() => {
    const active = document.activeElement;
    return active.id || active.getAttribute('download') || active.dataset.track || active.tagName;
  });
  const tabTo = async (wanted) => {
    for (let presses = 0; presses < 30; ++presses) {
      await page.keyboard.press('Tab');
      if ((await focused()) === wanted) return;
    }
    assert.fail(`Tab never reached ${wanted}`);
  };

  await tabTo('image-file');
  await page.keyboard.press('Space');
  await (await chooserShown).setFiles(sample);
  await page.waitForSelector('body[data-state="done"]');

  await tabTo('PROG');
  const [saved] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.ok(fs.readFileSync(await saved.path()).equals(expected.files.PROG));

  await tabTo('0');
  assert.match(await page.textContent('#track-details'), /^Track 0 \(cylinder 0, head 0/);
  const moves = [['ArrowRight', '2'], ['ArrowDown', '3'], ['ArrowLeft', '1'], ['ArrowUp', '0'],
    ['End', '163'], ['ArrowUp', '162'], ['ArrowUp', '81'], ['ArrowDown', '162'],
    ['Home', '0']];
  for (const [key, track] of moves) {
    await page.keyboard.press(key);
    assert.equal(await focused(), track, `after ${key}`);
  }
  await page.keyboard.press('ArrowRight');
  assert.match(await page.textContent('#track-details'), /^Track 2 .*: 16 sectors\s*C1 H0 R1-16 N1/s);
  await context.close();
});
