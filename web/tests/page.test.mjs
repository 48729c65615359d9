// The d88cut page in Debian's Chromium, driven by playwright-core: the page
// must cut exactly the bytes the native d88cut cuts, say what the tool and
// d88ls say, draw the disk as the listing lays it out, show each sector's
// bytes as the image holds them, refuse what it cannot read in plain words,
// and work with the keyboard alone; served, and as one file opened from the
// disk. It must speak the browser's language or the one chosen, English or
// Japanese, in the same words as the native tools, and put edited files
// back into exactly the image the native d88put writes. Every image comes
// from the project's own image writer (make_sample of the native build).
// Nothing may leave 127.0.0.1, and the single file may ask for nothing but
// file:, data: and blob: URLs.
//
// SITE_DIR: build/web/site; SINGLE_FILE: build/web/d88cut.html;
// NATIVE_DIR: a native build with make_sample, d88cut, d88ls, d88put and
// their Japanese catalog; SHIFT_JIS_NAMES: tests/data/shift_jis_names.json;
// OUT_DIR: where screenshots go; CHROMIUM: the browser (default
// /usr/bin/chromium).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const site = path.resolve(process.env.SITE_DIR);
const singleFile = path.resolve(process.env.SINGLE_FILE);
const native = path.resolve(process.env.NATIVE_DIR);
const out = path.resolve(process.env.OUT_DIR || '.');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'd88cut-page-'));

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

// The native programs in English, and in Japanese from their catalog
// (LANGUAGE is heeded in any locale but C; C.UTF-8 is on every system).
const english = { ...process.env, LC_ALL: 'C', LANGUAGE: '' };
const japanese = { ...process.env, LC_ALL: 'C.UTF-8', LANGUAGE: 'ja' };

function makeSample(name, ...options) {
  const file = path.join(scratch, name);
  execFileSync(path.join(native, 'make_sample'), [...options, file]);
  return file;
}

// What the native d88cut prints and writes for `file`, and how long it
// took.
function nativeCut(file) {
  const folder = fs.mkdtempSync(path.join(scratch, 'native-'));
  const started = process.hrtime.bigint();
  const stdout = execFileSync(path.join(native, 'd88cut'), [file], { cwd: folder }).toString();
  const milliseconds = Number(process.hrtime.bigint() - started) / 1e6;
  const files = {};
  for (const name of fs.readdirSync(folder).sort()) {
    files[name] = fs.readFileSync(path.join(folder, name));
  }
  return { lines: stdout.split('\n').filter((line) => line !== ''), files, milliseconds };
}

function nativeListing(file) {
  return JSON.parse(execFileSync(path.join(native, 'd88ls'), ['--json', file]).toString());
}

// What d88ls's text says, with every space and line break taken out: a
// piece of text the page shows, taken out the same way, must be in it
// however the listing wrapped it.
function nativeText(args, env) {
  return execFileSync(path.join(native, 'd88ls'), args, { env }).toString().replace(/\s+/g, '');
}
const squeezed = (text) => text.replace(/\s+/g, '');

// d88put run on a copy of `image` named as it is, in a folder that holds
// `files` ({name: bytes}): its lines, and the image it writes (null when it
// refuses).
function nativePut(image, files, { options = [], env = english } = {}) {
  const folder = fs.mkdtempSync(path.join(scratch, 'put-'));
  const name = path.basename(image);
  fs.copyFileSync(image, path.join(folder, name));
  for (const [file, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, file), bytes);
  const written = path.join(folder, 'written.d88');
  const run = spawnSync(path.join(native, 'd88put'), [...options, '-o', written, '--', name],
    { cwd: folder, env });
  const lines = (text) => text.toString().split('\n').filter((line) => line !== '');
  return {
    lines: lines(run.stdout),
    errors: lines(run.stderr),
    image: run.status === 0 ? fs.readFileSync(written) : null,
  };
}

// The text column's character for `byte`: printable ASCII, and the
// half-width katakana of JIS X 0201 (0xA1 to 0xDF, U+FF61 to U+FF9F), the
// text of the machines these disks come from; '.' for the rest.
function textOf(byte) {
  if (byte >= 0x20 && byte <= 0x7e) return String.fromCharCode(byte);
  if (byte >= 0xa1 && byte <= 0xdf) return String.fromCharCode(0xff61 + byte - 0xa1);
  return '.';
}

// The rows `hexdump -C` shows for `bytes`, without its closing offset, with
// half-width katakana in the text column.
function hexdumpRows(bytes) {
  const rows = [];
  for (let at = 0; at < bytes.length; at += 16) {
    const chunk = bytes.subarray(at, at + 16);
    let hex = '';
    for (let i = 0; i < 16; ++i) {
      if (i === 8) hex += ' ';
      hex += i < chunk.length ? ` ${chunk[i].toString(16).padStart(2, '0')}` : '   ';
    }
    const text = [...chunk].map(textOf).join('');
    rows.push(`${at.toString(16).padStart(8, '0')} ${hex}  |${text}|`);
  }
  return rows;
}

// The data of record `at` of track `track` of image 0, as the file holds
// it: after the record's 16-byte header.
function recordBytes(file, listing, track, at) {
  const record = listing.images[0].tracks.find((entry) => entry.track === track).records[at];
  const start = record.offset + 16;
  return fs.readFileSync(file).subarray(start, start + record.data_size);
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

// A fresh page at `url` (the test server's site unless told), ready to
// cut unless `wait` names another state. `outside` collects every request
// for anything but the test server, file:, data: and blob: URLs, all
// refused; `requests` every request made.
async function openPage({
  colorScheme = 'light', locale = 'en-US', url = `${origin}/`, wait = 'ready', prepare,
} = {}) {
  const context = await browser.newContext({ acceptDownloads: true, colorScheme, locale });
  const outside = [];
  const requests = [];
  const allowed = (address) => address.startsWith(`${origin}/`) ||
    /^(file|data|blob):/.test(address);
  await context.route('**/*', (route) => {
    const address = route.request().url();
    if (allowed(address)) return route.continue();
    outside.push(address);
    return route.abort();
  });
  if (prepare) await prepare(context);
  const page = await context.newPage();
  page.on('request', (request) => {
    requests.push(request.url());
    if (!allowed(request.url())) outside.push(request.url());
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  await page.waitForSelector(`body[data-state="${wait}"]`);
  return { page, context, outside, requests, errors };
}

async function cut(page, file) {
  await page.setInputFiles('#image-file', file);
  await page.waitForSelector('body[data-state="done"]');
}

// Every download is saved under exactly the name its link gives (a Blob
// without a type would have ".txt" added): the name the browser suggests,
// and the file it saves under that name, which holds what is returned.
async function downloadFrom(page, selector) {
  const name = await page.getAttribute(selector, 'download');
  // Headless Chromium now and then starts no download for a click that
  // follows many others from the same page (the link is there, its blob
  // alive, and a click a moment later saves it): the click is tried again
  // before the test gives up, as a user would click again.
  let saved = null;
  for (let attempt = 0; saved === null && attempt < 3; ++attempt) {
    [saved] = await Promise.all([
      page.waitForEvent('download', { timeout: 10000 }).catch((error) => {
        if (attempt === 2) throw error;
        return null;
      }),
      page.click(selector),
    ]);
  }
  assert.equal(saved.suggestedFilename(), name, `${selector} is saved under another name`);
  const folder = fs.mkdtempSync(path.join(scratch, 'saved-'));
  await saved.saveAs(path.join(folder, saved.suggestedFilename()));
  assert.deepEqual(fs.readdirSync(folder), [name]);
  return fs.readFileSync(path.join(folder, name));
}

const download = (page, name) => downloadFrom(page, `a[download="${name}"]`);

const toolLines = (page) => page.$eval('#messages .tool-output', (pre) => pre.textContent.split('\n'));
const cellsWith = (page, selector) =>
  page.$$eval(`#track-map ${selector}`, (cells) => cells.map((cell) => Number(cell.dataset.track)).sort((a, b) => a - b));
const viewerRows = (page) => page.$eval('#sector-bytes', (pre) => pre.textContent.split('\n'));

// Each cut's cells on the map, in the listing's order of the cuts, and the
// colour of the ring each cut's cells wear.
async function cutCells(page, listing) {
  const cells = [];
  for (const at of listing.cuts.keys()) cells.push(await cellsWith(page, `.cut-${at}`));
  return cells;
}
const ringColour = (page, track) => page.$eval(`#track-map [data-track="${track}"]`,
  (cell) => getComputedStyle(cell).boxShadow.match(/rgba?\([^)]*\)(?=[^,]*inset)/)?.[0] ?? 'none');

// The page's files are the native tool's, byte for byte, and each link
// says what its file holds in d88ls's words.
async function expectNativeFiles(page, expected, listing) {
  const names = await page.$$eval('#files a[download]', (links) => links.map((link) => link.download));
  assert.deepEqual(names, Object.keys(expected).sort(
    (a, b) => listing.cuts.findIndex((cut) => cut.name === a) - listing.cuts.findIndex((cut) => cut.name === b)));
  for (const [name, bytes] of Object.entries(expected)) {
    assert.ok((await download(page, name)).equals(bytes), `${name} differs from the native d88cut's`);
    const said = await page.textContent(`a[download="${name}"]`);
    assert.equal(said, listing.cuts.find((entry) => entry.name === name).file_text);
  }
}

// Presses the sector button `at` of the track in the details, and waits
// for the viewer to show it.
async function showSector(page, at) {
  await page.click(`#track-details button.sector >> nth=${at}`);
  await page.waitForFunction(() => !document.getElementById('sector-bytes').hidden &&
    document.getElementById('viewer-caption').textContent.startsWith('record'));
}

test('the sample image: the native files, the tool\'s lines, the whole disk', async () => {
  const sample = makeSample('sample.d88');
  const expected = nativeCut(sample);
  const listing = nativeListing(sample);
  const { page, context, outside, errors } = await openPage();
  await cut(page, sample);
  assert.deepEqual(await toolLines(page), expected.lines);
  assert.deepEqual(expected.lines, ['cutting ... PROG', 'cutting ... PROG2', 'cutting ... MUSIC']);
  await expectNativeFiles(page, expected.files, listing);

  // The map as the listing lays it out: its rows, named, in its order.
  const rows = await page.$$eval('#track-map [role="row"]', (lines) => lines.map((line) => ({
    label: line.getAttribute('aria-label'),
    tracks: [...line.querySelectorAll('[role="gridcell"]')].map((cell) => Number(cell.dataset.track)),
  })));
  assert.deepEqual(rows, listing.map.rows.map(({ label, tracks }) => ({ label, tracks })));
  assert.equal((await cellsWith(page, '.track')).length, listing.track_count);
  assert.deepEqual(await cellsWith(page, '.present'), [...Array(80).keys()]);
  assert.deepEqual(await cellsWith(page, '.odd'), []);
  assert.deepEqual(await cellsWith(page, '.marked'), []);
  assert.deepEqual(await cellsWith(page, '.stop'), []);
  assert.deepEqual(await cellsWith(page, '.cut'), [19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 44]);
  // Each cut on its own, PROG and PROG2 side by side in different colours
  // (24 and 26 are neighbours in head 0's row, 23 and 25 in head 1's).
  assert.deepEqual(await cutCells(page, listing), listing.cuts.map((entry) => entry.cut_tracks));
  assert.deepEqual(await cutCells(page, listing), [[19, 20, 21, 22, 23, 24], [25, 26, 27, 28, 29, 30], [44]]);
  const colours = await Promise.all([19, 24, 25, 26, 44].map((track) => ringColour(page, track)));
  assert.equal(colours[0], colours[1]);
  assert.equal(colours[2], colours[3]);
  assert.equal(new Set([colours[1], colours[3], colours[4]]).size, 3, colours.join(' '));
  assert.ok(!colours.includes('none'), colours.join(' '));
  assert.deepEqual(await page.$$eval('#legend .key-text', (keys) => keys.map((key) => key.textContent)).then(
    (keys) => keys.filter((key) => key.startsWith('cut into'))), ['cut into PROG', 'cut into PROG2', 'cut into MUSIC']);

  // One image: its facts all the same.
  const image = await page.textContent('#images');
  assert.ok(image.includes(listing.images[0].line), image);
  assert.match(image, /Write protection\s*not write-protected/);
  assert.ok(image.includes('80 tracks; 84 of the 164 table entries are unused'));
  assert.deepEqual(outside, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a damaged image: where and why each cut stops, in d88ls\'s words', async () => {
  const damaged = makeSample('damaged.d88', '--damaged');
  const expected = nativeCut(damaged);
  const listing = nativeListing(damaged);
  for (const colorScheme of ['light', 'dark']) {
    const { page, context, outside, errors } = await openPage({ colorScheme });
    await cut(page, damaged);
    assert.deepEqual(await toolLines(page), expected.lines);
    // A partly filled file says so: "PROG: 40 of 96 sectors and 128
    // bytes of the next, the rest zeros".
    await expectNativeFiles(page, expected.files, listing);
    assert.match(await page.textContent('a[download="PROG"]'), /40 of 96 sectors and 128 bytes of the next/);

    // Track 20 holds a sector imaged with a data CRC error, 21 a short
    // sector, 27 is absent, 44's first sector has another size code, 60's
    // entry points into the header.
    assert.deepEqual(await cellsWith(page, '.stop'), [21, 27, 44]);
    // Each cut is outlined only as far as it gets: PROG to its short
    // sector on 21, PROG2 to 26 before the absent 27, MUSIC nowhere; the
    // stop ring is there too where the cut's last sector is.
    assert.deepEqual(await cutCells(page, listing), listing.cuts.map((entry) => entry.cut_tracks));
    assert.deepEqual(await cutCells(page, listing), [[19, 20, 21], [25, 26], []]);
    assert.deepEqual(await cellsWith(page, '.cut'), [19, 20, 21, 25, 26]);
    assert.notEqual(await ringColour(page, 19), await ringColour(page, 25));
    assert.equal(await ringColour(page, 21), await ringColour(page, 19));
    assert.match(await page.$eval('#track-map [data-track="21"]', (cell) => getComputedStyle(cell).boxShadow),
      /inset.*,.*\d+px \d+px 0px 3px|\d+px \d+px 0px 3px.*,.*inset/);
    await page.click('#track-map [data-track="22"]');
    assert.doesNotMatch(await page.textContent('#track-details'), /Part of PROG/);
    await page.click('#track-map [data-track="21"]');
    assert.match(await page.textContent('#track-details'), /Part of PROG\..*PROG stops here/);
    assert.deepEqual(await cellsWith(page, '.odd'), [20, 21, 44, 60]);
    assert.ok((await cellsWith(page, '.absent')).includes(27));
    const summaries = await page.$$eval('#cuts [data-cut] .summary', (lines) => lines.map((line) => line.textContent));
    assert.deepEqual(summaries, listing.cuts.map((entry) => entry.summary));
    assert.match(summaries[1], /stops at track 27, C13 H1 R1 N1: the track is absent/);

    // The map's details say the same, for the track under the cursor,
    // headed as the listing heads it: from the track's IDs, never from
    // its index.
    await page.click('#track-map [data-track="44"]');
    const detailsText = await page.textContent('#track-details');
    assert.match(detailsText, /MUSIC stops here: no record with that ID on the track/);
    assert.match(detailsText, /C22 H0 R1 N2/);
    // Track 60's entry points into the header: its "records" are header
    // bytes, and so is the cylinder it is headed with (not 30, as its
    // index would have it).
    await page.click('#track-map [data-track="60"]');
    const track60 = listing.images[0].tracks.find((track) => track.track === 60);
    assert.equal(await page.textContent('#track-details h3'), track60.label);
    assert.doesNotMatch(track60.label, /C30 H0/);
    await page.click('#track-map [data-track="27"]');
    assert.equal(await page.textContent('#track-details h3'), 'track index 27: absent');
    assert.deepEqual(outside, []);
    assert.deepEqual(errors, []);
    await page.screenshot({ path: path.join(out, `screenshot-${colorScheme}.png`), fullPage: true });
    await context.close();
  }
});

test('marked sectors and the header\'s facts are shown', async () => {
  const marked = makeSample('marked.d88', '--marked');
  const expected = nativeCut(marked);
  const listing = nativeListing(marked);
  const { page, context, errors } = await openPage();
  await cut(page, marked);
  await expectNativeFiles(page, expected.files, listing);
  // Track 20's sector 3 has a data CRC error, track 26's sector 5 is
  // marked deleted: a mark on each cell, and on each sector's button.
  assert.deepEqual(await cellsWith(page, '.marked'), [20, 26]);
  await page.click('#track-map [data-track="20"]');
  const sectors = await page.$$eval('#track-details button.sector',
    (buttons) => buttons.map((button) => [button.textContent, button.classList.contains('marked')]));
  assert.equal(sectors.length, 16);
  assert.deepEqual(sectors[2], ['C10 H0 R3 N1 (data CRC error)', true]);
  assert.deepEqual(sectors[1], ['C10 H0 R2 N1', false]);
  await page.click('#track-map [data-track="26"]');
  assert.equal(await page.textContent('#track-details button.sector >> nth=4'),
    'C13 H0 R5 N1 (deleted data, marked deleted)');

  // The cut lines name them, and each opens its sector.
  const cutMarks = await page.$$eval('#cuts [data-cut] button.marked-sector', (buttons) => buttons.map((button) => button.textContent));
  assert.deepEqual(cutMarks, listing.cuts.flatMap((entry) => entry.marked.map((sector) => sector.text)));
  assert.deepEqual(cutMarks, ['track 20, C10 H0 R3', 'track 26, C13 H0 R5']);
  await page.click('#cuts button.marked-sector >> nth=0');
  await page.waitForFunction(() => document.getElementById('viewer-caption').textContent.startsWith('record 3 of 16'));
  assert.match(await page.textContent('#viewer-caption'), /C10 H0 R3 N1, .*status data CRC error/);
  assert.deepEqual(await viewerRows(page), hexdumpRows(recordBytes(marked, listing, 20, 2)));

  // The header: write-protected, a media type the format does not define,
  // a track table of 160 entries.
  const image = await page.textContent('#images');
  assert.ok(image.includes('"MARKED 2D"  media type 0x05 (unknown)'), image);
  assert.match(image, /Write protection\s*write-protected/);
  for (const note of listing.images[0].notes) assert.ok(image.includes(note.text), note.text);
  assert.deepEqual(listing.images[0].notes.map((note) => note.kind), ['short-table', 'media-mismatch']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the sector viewer shows the bytes the image holds, as d88ls --dump does', async () => {
  const damaged = makeSample('viewer.d88', '--damaged');
  const listing = nativeListing(damaged);
  const expected = nativeCut(damaged);
  const { page, context } = await openPage();
  await cut(page, damaged);
  // Each sector in stored order, and no other button before them.
  await page.click('#track-map [data-track="21"]');
  const buttons = await page.$$eval('#track-details button', (all) => all.map((button) => button.className));
  assert.equal(buttons.length, 16);
  assert.ok(buttons.every((name) => name.startsWith('sector')));
  for (const at of [0, 8, 15]) {
    await showSector(page, at);
    assert.deepEqual(await viewerRows(page), hexdumpRows(recordBytes(damaged, listing, 21, at)), `record ${at + 1}`);
  }
  // Sector 9 holds only 128 bytes: 8 rows, its header line says so.
  await showSector(page, 8);
  assert.equal((await viewerRows(page)).length, 8);
  // d88ls --dump wraps a record's line onto lines indented by two spaces.
  const dump = execFileSync(path.join(native, 'd88ls'), ['--dump', '21', damaged]).toString()
    .replace(/\n {2}/g, ' ').split('\n');
  assert.ok(dump.includes(await page.textContent('#viewer-caption')), 'the header line is d88ls --dump\'s');

  // A cut file before it is downloaded: its bytes, said as its link says.
  await page.click('button.show-bytes[data-file="PROG2"]');
  await page.waitForFunction(() => document.getElementById('viewer-caption').textContent.startsWith('PROG2'));
  assert.equal(await page.textContent('#viewer-caption'), listing.cuts[1].file_text);
  assert.deepEqual(await viewerRows(page), hexdumpRows(expected.files.PROG2));
  await context.close();
});

test('the sector viewer shows half-width katakana as the disk\'s machines do', async () => {
  // PROG put back by the native d88put with text in JIS X 0201: "ｱｲ" is
  // 0xB1 0xB2, at the start of track 19's first sector.
  const sample = makeSample('kana-source.d88');
  const prog = Buffer.alloc(24576);
  Buffer.from([0xb1, 0xb2, 0x41, 0x0d, 0xa0, 0xe0, 0xff]).copy(prog);
  const put = nativePut(sample, { PROG: prog });
  assert.ok(put.image, put.errors.join('\n'));
  const kana = path.join(scratch, 'kana.d88');
  fs.writeFileSync(kana, put.image);
  const listing = nativeListing(kana);
  const { page, context, errors } = await openPage();
  await cut(page, kana);
  await page.click('#track-map [data-track="19"]');
  await showSector(page, 0);
  const rows = await viewerRows(page);
  assert.match(rows[0], /^00000000 {2}b1 b2 41 0d a0 e0 ff 00 .*\|ｱｲA\.{13}\|$/);
  assert.deepEqual(rows, hexdumpRows(recordBytes(kana, listing, 19, 0)));
  // The file's bytes as well.
  await page.click('button.show-bytes[data-file="PROG"]');
  await page.waitForFunction(() => document.getElementById('viewer-caption').textContent.startsWith('PROG'));
  assert.match((await viewerRows(page))[0], /\|ｱｲA\.{13}\|$/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a file that is not a D88 image is said so in plain words', async () => {
  // Nothing it could be: the listing's words on why no image was found.
  const notAnImage = path.join(scratch, 'zeros.bin');
  fs.writeFileSync(notAnImage, Buffer.alloc(470));
  const { page, context } = await openPage();
  await cut(page, notAnImage);
  const said = await page.textContent('#messages');
  assert.match(said, /No complete disk image was found: the file holds no complete disk image: it has 470 bytes, and a disk image starts with a 688-byte header/);
  assert.equal(await page.$('#messages .tool-output'), null);
  assert.deepEqual(await page.$$eval('#files a', (links) => links.length), 0);
  assert.equal(await page.$eval('#disk', (section) => section.hidden), true);
  await context.close();
});

// A zip archive of `files` ([{name (a string, as UTF-8, or its bytes),
// bytes, method (0 stored, 8 deflated), flags, size (the size the directory
// says)}]), made here as the format lays it out.
function makeZip(files) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const file of files) {
    const name = Buffer.isBuffer(file.name) ? file.name : Buffer.from(file.name);
    const method = file.method ?? 8;
    const data = method === 8 ? zlib.deflateRawSync(file.bytes) : file.bytes;
    const fields = (header) => {
      header.writeUInt16LE(20, 4);
      header.writeUInt16LE(file.flags ?? 0, 6);
      header.writeUInt16LE(method, 8);
      header.writeUInt16LE(0x21, 12);
      header.writeUInt32LE(zlib.crc32(file.bytes), 14);
      header.writeUInt32LE(data.length, 18);
      header.writeUInt32LE(file.size ?? file.bytes.length, 22);
      header.writeUInt16LE(name.length, 26);
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034B50, 0);
    fields(local);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014B50, 0);
    central.writeUInt16LE(20, 4);
    fields(central.subarray(2));
    central.writeUInt32LE(offset, 42);
    locals.push(local, name, data);
    centrals.push(central, name);
    offset += local.length + name.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054B50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

function writeScratch(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}

// What the page shows of an image: the tool's lines, the images and the
// map, as text.
const shownListing = (page) => page.evaluate(() => ({
  images: document.getElementById('images').textContent,
  cuts: document.getElementById('cuts').textContent,
  map: document.getElementById('track-map').innerHTML,
}));

test('an image inside a zip, stored or deflated, or gzipped: the same listing, files and put as the image itself', async () => {
  const sample = makeSample('packed.d88', '--damaged');
  const original = fs.readFileSync(sample);
  const expected = nativeCut(sample);
  const listing = nativeListing(sample);
  const { page, context, errors } = await openPage();
  await cut(page, sample);
  const plain = await shownListing(page);
  const files = {};
  for (const name of Object.keys(expected.files)) files[name] = await download(page, name);
  const packed = [
    ['packed-stored.zip', makeZip([{ name: 'disks/', bytes: Buffer.alloc(0), method: 0 },
      { name: 'read me.txt', bytes: Buffer.from('A disk.\n') },
      { name: 'disks/packed.d88', bytes: original, method: 0 }])],
    ['packed-deflated.zip', makeZip([{ name: 'packed.d88', bytes: original }])],
    ['packed.d88.gz', zlib.gzipSync(original)],
  ];
  for (const [name, bytes] of packed) {
    await cut(page, writeScratch(name, bytes));
    assert.deepEqual(await toolLines(page), expected.lines, name);
    await expectNativeFiles(page, expected.files, listing);
    assert.deepEqual(await shownListing(page), plain, name);
    // Put back: a plain image under the entry's own name, said so.
    assert.match(await page.textContent('#put-archive'),
      new RegExp(`This image came from ${name.replace('.', '\\.')}, which the page cannot change: the new image is a plain D88 file, packed\\.d88`));
    assert.equal(await putInPage(page, files), 'put');
    assert.equal(await page.getAttribute('#put-image', 'download'), 'packed.d88');
    assert.ok((await downloadFrom(page, '#put-image')).equals(original), name);
  }
  // A plain image says nothing of archives.
  await cut(page, sample);
  assert.equal(await page.$eval('#put-archive', (note) => note.hidden), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a zip of several images: the user picks one, named ARCHIVE:ENTRY', async () => {
  const first = fs.readFileSync(makeSample('one.d88'));
  const second = makeSample('two.d88', '--marked');
  const zip = writeScratch('several.zip', makeZip([
    { name: 'one.d88', bytes: first },
    { name: 'notes.txt', bytes: Buffer.from('not an image\n') },
    { name: 'more/two.d88', bytes: fs.readFileSync(second), method: 0 }]));
  const { page, context, errors } = await openPage();
  await page.setInputFiles('#image-file', zip);
  await page.waitForSelector('body[data-state="choose"]');
  assert.match(await page.textContent('#messages'), /several\.zip holds several D88 images\. Choose the one to cut:/);
  assert.deepEqual(await page.$$eval('#messages button.entry-choice', (buttons) => buttons.map((button) => button.textContent)),
    ['several.zip:one.d88', 'several.zip:more/two.d88']);
  await page.click('#messages button.entry-choice >> nth=1');
  await page.waitForSelector('body[data-state="done"]');
  await expectNativeFiles(page, nativeCut(second).files, nativeListing(second));
  assert.equal(await page.textContent('#put-archive'),
    'This image came from several.zip, which the page cannot change: the new image is a plain D88 file, two.d88, to put into the archive yourself if you want it there.');
  assert.deepEqual(errors, []);
  await context.close();
});

// A tar archive (ustar) of one file, as the format lays it out.
function makeTar(name, bytes) {
  const header = Buffer.alloc(512);
  header.write(name, 0, 'latin1');
  header.write('0000644\0', 100, 'latin1');
  header.write('0000000\0', 108, 'latin1');
  header.write('0000000\0', 116, 'latin1');
  header.write(`${bytes.length.toString(8).padStart(11, '0')}\0`, 124, 'latin1');
  header.write('00000000000\0', 136, 'latin1');
  header.write('0', 156, 'latin1');
  header.write('ustar\x0000', 257, 'latin1');
  header.fill(' ', 148, 156);
  const sum = header.reduce((total, byte) => total + byte, 0);
  header.write(`${sum.toString(8).padStart(6, '0')}\0 `, 148, 'latin1');
  const padding = Buffer.alloc((512 - (bytes.length % 512)) % 512);
  return Buffer.concat([header, bytes, padding, Buffer.alloc(1024)]);
}

// An entry's name is shown as d88ls shows it in a UTF-8 terminal: Shift-JIS
// (a zip made on a Japanese system, without the UTF-8 flag) as text, a
// control byte and the 8-bit CSI as \xNN. The image is saved under the
// entry's own name without its folders, cut before it is shown: the
// \xNN's backslash is no folder's end, and ソ's second byte, 0x5C, is none
// either.
test('an entry\'s name is shown as d88ls shows it and saved under its own last part', async () => {
  const image = fs.readFileSync(makeSample('named.d88'));
  const expected = nativeCut(path.join(scratch, 'named.d88'));
  // ソフト/ゲーム.d88 and ソフト.d88 in Shift-JIS; b ESC CSI .d88.
  const game = Buffer.from([0x83, 0x5C, 0x83, 0x74, 0x83, 0x67, 0x2F,
    0x83, 0x51, 0x81, 0x5B, 0x83, 0x80, 0x2E, 0x64, 0x38, 0x38]);
  const soft = Buffer.from([0x83, 0x5C, 0x83, 0x74, 0x83, 0x67, 0x2E, 0x64, 0x38, 0x38]);
  const control = Buffer.from('b\x1B\x9B.d88', 'latin1');
  const zip = writeScratch('names.zip', makeZip([
    { name: game, bytes: image }, { name: soft, bytes: image, method: 0 }, { name: control, bytes: image }]));
  const shown = ['names.zip:ソフト/ゲーム.d88', 'names.zip:ソフト.d88', 'names.zip:b\\x1B\\x9B.d88'];
  // d88ls in a UTF-8 locale lists them under the same names.
  const listed = execFileSync(path.join(native, 'd88ls'), ['names.zip'],
    { cwd: scratch, env: { ...english, LC_ALL: 'C.UTF-8' } }).toString();
  assert.deepEqual(listed.split('\n').filter((line) => line.startsWith('names.zip:')),
    shown.map((name) => `${name}:`));
  const { page, context, errors } = await openPage();
  const saved = ['ゲーム.d88', 'ソフト.d88', 'b_x1B_x9B.d88'];
  for (let index = 0; index < shown.length; index += 1) {
    await page.setInputFiles('#image-file', path.join(scratch, 'named.d88'));
    await page.waitForSelector('body[data-state="done"]');
    await page.setInputFiles('#image-file', zip);
    await page.waitForSelector('body[data-state="choose"]');
    assert.deepEqual(await page.$$eval('#messages button.entry-choice', (buttons) => buttons.map((button) => button.textContent)),
      shown);
    await page.click(`#messages button.entry-choice >> nth=${index}`);
    await page.waitForSelector('body[data-state="done"]');
    assert.equal(await page.textContent('#put-archive'),
      `This image came from names.zip, which the page cannot change: the new image is a plain D88 file, ${saved[index]}, to put into the archive yourself if you want it there.`);
  }
  // The last one put back: the image is saved under that name.
  const files = {};
  for (const name of Object.keys(expected.files)) files[name] = await download(page, name);
  assert.equal(await putInPage(page, files), 'put');
  assert.equal(await page.getAttribute('#put-image', 'download'), 'b_x1B_x9B.d88');
  assert.ok((await downloadFrom(page, '#put-image')).equals(image));
  assert.deepEqual(errors, []);
  await context.close();
});

test('archives to unpack first, and files that hold no image, are said in one line', async () => {
  const lha = Buffer.alloc(600);
  lha.write('\x20\x00-lh5-', 0, 'latin1');
  const cases = [
    ['games.lzh', lha, 'games.lzh: it looks like an LHA archive; unpack it first, then open the D88 image inside'],
    ['games.7z', Buffer.concat([Buffer.from([0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C]), Buffer.alloc(100)]),
      'games.7z: it looks like a 7z archive; unpack it first, then open the D88 image inside'],
    ['notes.txt', Buffer.from('These are not the sectors you are looking for.\n'.repeat(10)),
      'notes.txt: it looks like text; it holds no D88 disk image'],
    ['plain.2d', Buffer.alloc(327680, 0xE5),
      'plain.2d: its size is that of a plain 2D sector image without a D88 header; it holds no D88 disk image'],
    // A gzipped file is an image only with a D88 header, as d88ls takes it.
    ['zeros.d88.gz', zlib.gzipSync(Buffer.alloc(348848)),
      'zeros.d88.gz: the archive holds no D88 disk image'],
  ];
  const { page, context, errors } = await openPage();
  for (const [name, bytes, line] of cases) {
    const file = writeScratch(name, bytes);
    await cut(page, file);
    assert.deepEqual(await page.$$eval('#messages p', (lines) => lines.map((each) => each.textContent)), [line]);
    assert.deepEqual(await page.$$eval('#files a', (links) => links.length), 0);
    assert.equal(await page.$eval('#disk', (section) => section.hidden), true);
    assert.equal(await page.$eval('#put', (section) => section.hidden), true);
    if (!name.endsWith('.lzh') && !name.endsWith('.7z')) {
      // d88ls's own words on it.
      const run = spawnSync(path.join(native, 'd88ls'), [name], { cwd: scratch, env: english });
      assert.equal(run.stderr.toString(), `d88ls: ${line}\n`);
    }
  }
  // A plain tar, and a gzipped tar or zip (unpacked as one file, itself an
  // archive), are archives to unpack first; d88ls reads the images inside.
  const tarred = fs.readFileSync(makeSample('tarred.d88'));
  const inArchives = [
    ['games.tar', makeTar('game.d88', tarred), 'it looks like a tar archive'],
    ['games.tar.gz', zlib.gzipSync(makeTar('game.d88', tarred)), 'it looks like a tar archive'],
    ['games.zip.gz', zlib.gzipSync(makeZip([{ name: 'game.d88', bytes: tarred }])), 'it looks like a zip archive'],
  ];
  for (const [name, bytes, looks] of inArchives) {
    await cut(page, writeScratch(name, bytes));
    assert.deepEqual(await page.$$eval('#messages p', (lines) => lines.map((each) => each.textContent)),
      [`${name}: ${looks}; unpack it first, then open the D88 image inside`], name);
    assert.equal(await page.$eval('#disk', (section) => section.hidden), true);
    const run = spawnSync(path.join(native, 'd88ls'), [name], { cwd: scratch, env: english });
    assert.equal(run.stderr.toString(), '', name);
    assert.ok(run.stdout.toString().startsWith(`${name}:game.d88:\n`), name);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('a damaged zip or gzip, or a bomb, is said in words, never a hang', async () => {
  const image = fs.readFileSync(makeSample('inside.d88'));
  const deflated = makeZip([{ name: 'inside.d88', bytes: image }]);
  const stored = makeZip([{ name: 'inside.d88', bytes: image, method: 0 }]);
  const flipped = (bytes, at) => {
    const copy = Buffer.from(bytes);
    copy[at] ^= 0x5A;
    return copy;
  };
  const damaged = 'x.zip:inside.d88: damaged in the archive; not read';
  const cases = [
    ['cut short', 'x.zip', stored.subarray(0, stored.length / 2),
      ['cannot read the archive x.zip: its directory at the end is missing (is the file cut short?)']],
    ['directory damaged', 'x.zip', flipped(stored, stored.length - 22 - 46 - 10 + 0),
      ['cannot read the archive x.zip: its directory is damaged']],
    ['deflated data damaged', 'x.zip', flipped(deflated, deflated.length - 22 - 56 - 100), [damaged]],
    ['stored data damaged', 'x.zip', flipped(stored, 30 + 10 + 5000), [damaged]],
    ['more than its size says', 'x.zip', makeZip([{ name: 'inside.d88', bytes: image, size: image.length - 1 }]),
      [damaged]],
    ['encrypted', 'x.zip', makeZip([{ name: 'inside.d88', bytes: image, flags: 1 }]),
      ['x.zip:inside.d88: encrypted; not read', 'x.zip: the archive holds no D88 disk image']],
    ['gzip cut short', 'x.d88.gz', zlib.gzipSync(image).subarray(0, 3000),
      ['x.d88.gz:x.d88: damaged in the archive; not read']],
    ['gzip bomb', 'x.d88.gz', zlib.gzipSync(Buffer.alloc((256 << 20) + 1), { level: 9 }),
      ['x.d88.gz:x.d88: too large for a disk image; not read']],
  ];
  const { page, context, errors } = await openPage();
  for (const [what, name, bytes, lines] of cases) {
    // Each in a folder of its own: the same file chosen again is no change.
    const folder = fs.mkdtempSync(path.join(scratch, 'damaged-'));
    fs.writeFileSync(path.join(folder, name), bytes);
    await cut(page, path.join(folder, name));
    assert.deepEqual(await page.$$eval('#messages p', (all) => all.map((each) => each.textContent)), lines, what);
    assert.deepEqual(await page.$$eval('#files a', (links) => links.length), 0, what);
  }
  // The page goes on: the next image is cut.
  await cut(page, makeSample('after.d88'));
  assert.deepEqual(await toolLines(page), ['cutting ... PROG', 'cutting ... PROG2', 'cutting ... MUSIC']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('several disk images: each is listed, the first is cut', async () => {
  const both = path.join(scratch, 'both.d88');
  fs.writeFileSync(both, Buffer.concat([
    fs.readFileSync(makeSample('first.d88', '--damaged')),
    fs.readFileSync(makeSample('second.d88', '--marked')),
  ]));
  const expected = nativeCut(both);
  const listing = nativeListing(both);
  const { page, context } = await openPage();
  await cut(page, both);
  await expectNativeFiles(page, expected.files, listing);
  const lines = await page.$$eval('#images .image-line', (all) => all.map((line) => line.textContent));
  assert.deepEqual(lines, listing.images.map((image) => image.line));
  assert.match(await page.textContent('#images'), /d88cut cuts from the first; the map shows that one/);
  assert.match(await page.textContent('#images [data-image="1"]'), /Write protection\s*write-protected/);
  await context.close();
});

test('an image dropped anywhere on the page is cut', async () => {
  const sample = makeSample('dropped.d88');
  const expected = nativeCut(sample);
  const listing = nativeListing(sample);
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
  await expectNativeFiles(page, expected.files, listing);
  await context.close();
});

test('the keyboard alone chooses, cuts, downloads, walks the map and reads sectors', async () => {
  const sample = makeSample('keyboard.d88');
  const expected = nativeCut(sample);
  const listing = nativeListing(sample);
  const { page, context } = await openPage();
  // Listening turns on Playwright's interception of file choosers; it is
  // done before the keys are pressed, since turning it on is not awaited.
  const chooserShown = page.waitForEvent('filechooser');
  const focused = () => page.evaluate(() => {
    const active = document.activeElement;
    return active.id || active.getAttribute('download') || active.dataset.track ||
      (active.dataset.file && `bytes of ${active.dataset.file}`) ||
      (active.dataset.record && `record ${active.dataset.record}`) || active.tagName;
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
  await tabTo('bytes of PROG');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('viewer-caption').textContent.startsWith('PROG'));
  assert.deepEqual(await viewerRows(page), hexdumpRows(expected.files.PROG));

  // The map is an ARIA grid with one tab stop: arrows move by a cell,
  // Home and End to a row's ends, Ctrl+Home and Ctrl+End to its corners.
  await tabTo('0');
  assert.equal(await page.textContent('#track-details h3'), 'track index 0: C0 H0');
  assert.equal(await page.$$eval('#track-map [tabindex="0"]', (cells) => cells.length), 1);
  const moves = [['ArrowRight', '2'], ['ArrowDown', '3'], ['ArrowLeft', '1'], ['ArrowUp', '0'],
    ['ArrowUp', '0'], ['ArrowLeft', '0'], ['End', '80'], ['Control+End', '163'], ['ArrowUp', '162'],
    ['ArrowUp', '81'], ['ArrowDown', '162'], ['Home', '82'], ['Control+Home', '0']];
  for (const [key, track] of moves) {
    await page.keyboard.press(key);
    assert.equal(await focused(), track, `after ${key}`);
  }
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.textContent('#track-details h3'), 'track index 2: C1 H0');
  assert.match(await page.textContent('#track-details'), /16 sectors\s*C1 H0 R1-16 N1/);
  // The cell is said once, by its name; the details are no live region.
  assert.equal(await page.$eval('#track-details', (aside) => aside.getAttribute('aria-live')), null);
  assert.match(await page.$eval('#track-map [data-track="2"]', (cell) => cell.getAttribute('aria-label')),
    /^track index 2: C1 H0\. 16 sectors/);

  // Enter goes on to the track's sectors; Tab from one to the next.
  await page.keyboard.press('Enter');
  assert.equal(await focused(), 'record 0');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'record 1');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('viewer-caption').textContent.startsWith('record 2 of 16'));
  assert.deepEqual(await viewerRows(page), hexdumpRows(recordBytes(sample, listing, 2, 1)));
  await context.close();
});

test('what cannot be read or run reaches the page as plain words, never "working"', async () => {
  const sample = makeSample('errors.d88');
  // The file cannot be read once chosen (it went away, say).
  {
    const { page, context } = await openPage();
    await page.evaluate(() => {
      File.prototype.arrayBuffer = () => Promise.reject(new DOMException('the file went away', 'NotReadableError'));
    });
    await page.setInputFiles('#image-file', sample);
    await page.waitForSelector('body[data-state="error"]');
    assert.match(await page.textContent('#messages'), /errors\.d88 could not be read \(the file went away\)\. Choose it again/);
    await context.close();
  }
  // An error inside the worker while it cuts.
  {
    const worker = fs.readFileSync(path.join(site, 'worker.js'), 'utf8');
    const failing = worker.replace("module.ccall('D88CutRun'", "(() => { throw new Error('the run failed'); })('D88CutRun'");
    assert.notEqual(failing, worker);
    const { page, context } = await openPage({
      prepare: (ctx) => ctx.route(`${origin}/worker.js`, (route) => route.fulfill({ contentType: 'text/javascript', body: failing })),
    });
    await page.setInputFiles('#image-file', sample);
    await page.waitForSelector('body[data-state="error"]');
    assert.match(await page.textContent('#messages'), /d88cut stopped with an error: the run failed\./);
    await context.close();
  }
  // The WebAssembly's script does not load.
  {
    const { page, context } = await openPage({
      wait: 'failed',
      prepare: (ctx) => ctx.route(`${origin}/d88cut.js`, (route) => route.fulfill({ status: 404 })),
    });
    assert.match(await page.textContent('#messages'), /d88cut could not start in this browser: .*Reload the page/);
    await context.close();
  }
  // The served page opened from the disk says what to do instead.
  {
    const { page, context } = await openPage({ url: pathToFileURL(path.join(site, 'index.html')).href, wait: 'failed' });
    assert.match(await page.textContent('#messages'), /Open d88cut\.html instead/);
    await context.close();
  }
});

// The files of the disk's own file system, as make_sample --fat12 stores
// them: a row each with d88ls's name, type and size, the damaged one with
// d88ls's reason and no link, the others saved under their own names with
// the bytes stored; served and as the single file, in both languages.
const diskFileRows = (page) => page.$$eval('#disk-files tbody tr', (rows) => rows.map((row) => ({
  cells: [...row.cells].map((cell) => cell.textContent),
  damaged: row.classList.contains('damaged'),
  link: row.querySelector('a[download]') ? row.querySelector('a[download]').download : null,
})));

test('the disk\'s own files are listed, and each is saved under its name with its bytes', async () => {
  const disk = makeSample('files.d88', '--fat12');
  const listed = nativeListing(disk).images[0];
  assert.equal(listed.filesystem.kind, 'fat12');
  const stored = {
    'README.TXT': Buffer.from('This disk was made by make_sample.\r\n'),
    'SAVE.DAT': Buffer.from(Array.from({ length: 3000 }, (_, i) => i & 0xff)),
  };
  const directory = fs.mkdtempSync(path.join(scratch, 'files-'));
  const copy = path.join(directory, 'd88cut.html');
  fs.copyFileSync(singleFile, copy);
  for (const url of [`${origin}/`, pathToFileURL(copy).href]) {
    const { page, context, outside, errors } = await openPage({ url });
    await cut(page, disk);
    assert.ok((await page.textContent('#disk-files .fs-kind')).includes(listed.filesystem_text));
    assert.deepEqual(await diskFileRows(page), [
      { cells: ['README.TXT', 'file', '36 bytes', 'README.TXT'], damaged: false, link: 'README.TXT' },
      { cells: ['GAMES/', 'folder', '', ''], damaged: false, link: null },
      { cells: ['GAMES/SAVE.DAT', 'file', '3000 bytes', 'SAVE.DAT'], damaged: false, link: 'SAVE.DAT' },
      { cells: ['BROKEN.BIN', 'file', '2000 bytes', `Damaged: ${listed.filesystem.files[3].damaged.text}`], damaged: true, link: null },
    ]);
    for (const [name, bytes] of Object.entries(stored)) {
      assert.ok((await download(page, name)).equals(bytes), name);
    }

    // In Japanese, the listing's words as the native d88ls says them.
    await switchTo(page, 'ja');
    const rows = await diskFileRows(page);
    assert.deepEqual(rows.map((row) => row.cells.slice(1, 3)),
      [['ファイル', '36 バイト'], ['フォルダー', ''], ['ファイル', '3000 バイト'], ['ファイル', '2000 バイト']]);
    const japanese = nativeText([disk], { ...process.env, LC_ALL: 'C.UTF-8', LANGUAGE: 'ja' });
    assert.match(rows[3].cells[3], /^破損: /);
    assert.ok(japanese.includes(squeezed(rows[3].cells[3].replace(/^破損: /, ''))), rows[3].cells[3]);
    assert.ok(japanese.includes(squeezed(await page.textContent('#disk-files .fs-kind')).replace(/^イメージ0:/, '')));
    assert.ok((await download(page, 'SAVE.DAT')).equals(stored['SAVE.DAT']));
    assert.deepEqual(outside, []);
    assert.deepEqual(errors, []);
    await context.close();
  }

  // A disk without one says so, and lists nothing.
  const { page, context } = await openPage();
  await cut(page, makeSample('nofs.d88'));
  assert.equal(await page.textContent('#disk-files .fs-kind'), 'Image 0: no file system recognised');
  assert.equal(await page.$('#disk-files table'), null);
  await context.close();
});

test('d88cut.html alone, opened from the disk, cuts the same files and asks for nothing', async () => {
  const directory = fs.mkdtempSync(path.join(scratch, 'single-'));
  const copy = path.join(directory, 'd88cut.html');
  fs.copyFileSync(singleFile, copy);
  const damaged = makeSample('single.d88', '--damaged');
  const expected = nativeCut(damaged);
  const listing = nativeListing(damaged);
  const { page, context, outside, requests, errors } = await openPage({ url: pathToFileURL(copy).href });
  await cut(page, damaged);
  assert.deepEqual(await toolLines(page), expected.lines);
  await expectNativeFiles(page, expected.files, listing);
  await page.click('#track-map [data-track="21"]');
  await showSector(page, 8);
  assert.deepEqual(await viewerRows(page), hexdumpRows(recordBytes(damaged, listing, 21, 8)));

  // A put's image is saved under the image's own name here too.
  const sample = makeSample('single-put.d88');
  await cut(page, sample);
  assert.equal(await putInPage(page, { PROG: await download(page, 'PROG') }), 'put');
  assert.ok((await downloadFrom(page, '#put-image')).equals(fs.readFileSync(sample)));
  assert.deepEqual(outside, []);
  assert.ok(requests.every((url) => /^(file|data|blob):/.test(url)), requests.join('\n'));
  assert.deepEqual(errors, []);
  await context.close();
});

// The page's own words as shown: each data-word element's text by its key,
// the title, and the language the page says it speaks.
const shownWords = (page) => page.evaluate(() => ({
  lang: document.documentElement.lang,
  title: document.title,
  pressed: [...document.querySelectorAll('#language [aria-pressed="true"]')].map((button) => button.dataset.language),
  words: Object.fromEntries([...document.querySelectorAll('[data-word]')].map((node) => [node.dataset.word, node.textContent])),
}));

async function switchTo(page, code) {
  await page.click(`#language [data-language="${code}"]`);
  await page.waitForFunction((wanted) => document.documentElement.lang === wanted &&
    !['working', 'loading'].includes(document.body.dataset.state), code);
}

test('the page speaks the browser\'s first language it knows, English or Japanese', async () => {
  // [the browser's locale, the languages it lists if not just that one,
  // the page's language]
  const cases = [
    ['en-US', null, 'en'],
    ['ja-JP', null, 'ja'],
    ['ja', null, 'ja'],
    ['fr-FR', null, 'en'],
    ['fr-FR', ['fr-FR', 'ja', 'en'], 'ja'],
    ['en-GB', ['en-GB', 'ja-JP'], 'en'],
  ];
  for (const [locale, listed, expected] of cases) {
    const { page, context, errors } = await openPage({
      locale,
      prepare: listed && ((ctx) => ctx.addInitScript((list) => {
        Object.defineProperty(Navigator.prototype, 'languages', { get: () => list });
      }, listed)),
    });
    const shown = await shownWords(page);
    assert.equal(shown.lang, expected, `${locale} ${listed}`);
    assert.deepEqual(shown.pressed, [expected]);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('every word of the page in Japanese, and the choice remembered', async () => {
  const { page, context, errors } = await openPage({ locale: 'ja-JP' });
  const ja = await shownWords(page);
  assert.equal(ja.words.chooseHeading, '1. ディスクイメージを選ぶ');
  assert.equal(ja.words.putHeading, '4. 編集したファイルを書き戻す');
  assert.match(await page.textContent('#messages'), /^準備ができました。/);
  // Each language named in itself.
  assert.deepEqual(await page.$$eval('#language button', (buttons) => buttons.map((button) => [button.lang, button.textContent])),
    [['en', 'English'], ['ja', '日本語']]);

  await switchTo(page, 'en');
  const en = await shownWords(page);
  assert.equal(en.words.chooseHeading, '1. Choose an image');
  assert.match(await page.textContent('#messages'), /^Ready: choose a D88 image/);
  assert.deepEqual(en.pressed, ['en']);
  // Every word has its Japanese: none is left as the English.
  assert.deepEqual(Object.keys(ja.words), Object.keys(en.words));
  for (const [key, text] of Object.entries(en.words)) {
    assert.ok(text && !text.includes('%'), `${key}: ${text}`);
    assert.notEqual(ja.words[key], text, key);
    assert.match(ja.words[key], /[\u3040-\u30ff\u4e00-\u9fff]/, key);
  }
  assert.notEqual(ja.title, en.title);

  // Kept across a reload and in another tab, until switched back.
  await page.reload();
  await page.waitForSelector('body[data-state="ready"]');
  assert.equal((await shownWords(page)).lang, 'en');
  const other = await context.newPage();
  await other.goto(`${origin}/`);
  await other.waitForSelector('body[data-state="ready"]');
  assert.equal((await shownWords(other)).lang, 'en');
  await switchTo(other, 'ja');
  await page.reload();
  await page.waitForSelector('body[data-state="ready"]');
  assert.equal((await shownWords(page)).lang, 'ja');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the choice is remembered by the single file from the disk, and forgotten quietly where storage is refused', async () => {
  const directory = fs.mkdtempSync(path.join(scratch, 'language-'));
  const copy = path.join(directory, 'd88cut.html');
  fs.copyFileSync(singleFile, copy);
  {
    const { page, context, errors } = await openPage({ url: pathToFileURL(copy).href });
    assert.equal((await shownWords(page)).lang, 'en');
    await switchTo(page, 'ja');
    await page.reload();
    await page.waitForSelector('body[data-state="ready"]');
    assert.equal((await shownWords(page)).lang, 'ja');
    assert.deepEqual(errors, []);
    await context.close();
  }
  {
    const { page, context, errors } = await openPage({
      prepare: (ctx) => ctx.addInitScript(() => {
        Object.defineProperty(window, 'localStorage', {
          get() { throw new DOMException('storage is refused', 'SecurityError'); },
        });
      }),
    });
    await switchTo(page, 'ja');
    assert.equal((await shownWords(page)).words.chooseHeading, '1. ディスクイメージを選ぶ');
    await page.reload();
    await page.waitForSelector('body[data-state="ready"]');
    assert.equal((await shownWords(page)).lang, 'en');
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('in Japanese: the listing, its notes and dumps as the native tools say them; d88cut\'s lines as it prints them', async () => {
  const damaged = makeSample('japanese.d88', '--damaged');
  const expected = nativeCut(damaged);
  const listing = nativeListing(damaged);
  const listed = nativeText([damaged], japanese);
  const { page, context, errors } = await openPage({ locale: 'ja-JP' });
  await cut(page, damaged);
  assert.deepEqual(await toolLines(page), expected.lines);
  for (const [name, bytes] of Object.entries(expected.files)) {
    assert.ok((await download(page, name)).equals(bytes), name);
  }
  assert.equal(await page.textContent('a[download="PROG"]'), 'PROG: 40/96 セクタと次のセクタの 128 バイト、残りはゼロ');

  const summaries = await page.$$eval('#cuts [data-cut] .summary', (lines) => lines.map((line) => line.textContent));
  assert.equal(summaries.length, listing.cuts.length);
  for (const summary of summaries) assert.ok(listed.includes(squeezed(summary)), summary);
  assert.match(summaries[1], /トラック 27、C13 H1 R1 N1 で停止: トラックがありません/);
  const imageLine = await page.textContent('#images .image-line');
  assert.ok(listed.startsWith(squeezed(imageLine)), imageLine);
  assert.match(imageLine, /^イメージ 0 {2}「DAMAGED 2D」/);

  // The notes of track 20 (a data CRC error) and 44, as d88ls notes them.
  for (const track of [20, 44]) {
    await page.click(`#track-map [data-track="${track}"]`);
    const lines = await page.$$eval('#track-details p', (all) => all.map((line) => line.textContent));
    const notes = lines.filter((line) => line.startsWith('注意: '));
    assert.ok(notes.length > 0, lines.join('\n'));
    for (const note of notes) assert.ok(listed.includes(squeezed(note)), note);
  }
  assert.match(await page.textContent('#track-details'), /MUSIC はここで止まります: /);
  await page.click('#track-map [data-track="27"]');
  assert.equal(await page.textContent('#track-details h3'), 'トラック番号 27: なし');

  // No English is left in what the page says of the disk, its labels
  // included: only names, notation and keys stay as they are.
  const said = await page.evaluate(() => [
    document.body.innerText,
    ...[...document.querySelectorAll('[aria-label], [title]')].flatMap((node) => [node.getAttribute('aria-label'), node.title]),
  ].join('\n'));
  const kept = /d88cut|d88put|DAMAGED|Ctrl\+Home|Ctrl\+End|Home|End|Enter|Tab|PROG2?|MUSIC|CRC|MFM|WebAssembly|MIT|English|cutting \.\.\./g;
  assert.deepEqual(said.replace(kept, '').match(/[A-Za-z]{3,}/g), null);

  // A sector's dump is headed as d88ls --dump heads it in Japanese.
  await page.click('#track-map [data-track="21"]');
  await page.click('#track-details button.sector >> nth=8');
  await page.waitForFunction(() => document.getElementById('viewer-caption').textContent.startsWith('レコード 9/16'));
  assert.ok(nativeText(['--dump', '21', damaged], japanese).includes(squeezed(await page.textContent('#viewer-caption'))));

  // Switched to English, the same image says what the native JSON says,
  // and the dump shown is said again.
  await switchTo(page, 'en');
  assert.deepEqual(await page.$$eval('#cuts [data-cut] .summary', (lines) => lines.map((line) => line.textContent)),
    listing.cuts.map((entry) => entry.summary));
  assert.deepEqual(await toolLines(page), expected.lines);
  assert.equal(await page.textContent('a[download="PROG"]'), listing.cuts[0].file_text);
  await page.waitForFunction(() => document.getElementById('viewer-caption').textContent.startsWith('record 9 of 16'));
  assert.deepEqual(errors, []);
  await context.close();
});

test('disk names decode from Shift-JIS in the page\'s C++ as the shared table says', async () => {
  const table = JSON.parse(fs.readFileSync(process.env.SHIFT_JIS_NAMES, 'utf8'));
  const cases = table.cases.map((entry) => entry.bytes.split(' ').filter(Boolean).map((hex) => parseInt(hex, 16)));
  const { page, context } = await openPage();
  // The page's WebAssembly in a worker of the test's own.
  const decoded = await page.evaluate(({ inputs, site }) => new Promise((resolve, reject) => {
    const source = `importScripts('${site}/d88cut.js');
      onmessage = async ({ data }) => {
        const module = await createD88Cut({ locateFile: (name) => '${site}/' + name });
        postMessage(data.map((bytes) => JSON.parse(module.ccall('D88ShiftJisText', 'string',
          ['array', 'number'], [bytes, bytes.length])).text));
      };`;
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    worker.onmessage = ({ data }) => resolve(data);
    worker.onerror = (event) => reject(new Error(event.message));
    worker.postMessage(inputs);
  }), { inputs: cases, site: origin });
  table.cases.forEach((entry, at) => assert.equal(decoded[at], entry.text, entry.what));
  await context.close();
});

// Chooses `files` ({name: bytes}) to put back, and waits for the answer.
async function putInPage(page, files) {
  await page.setInputFiles('#put-files', Object.entries(files).map(([name, buffer]) =>
    ({ name, mimeType: 'application/octet-stream', buffer })));
  await page.waitForSelector('#put-result:is([data-state="put"], [data-state="refused"], [data-state="error"])');
  return page.$eval('#put-result', (result) => result.dataset.state);
}

const putLines = (page) => page.$$eval('#put-result .tool-output', (pres) => pres.flatMap((pre) => pre.textContent.split('\n')));
const putErrors = (page) => page.$$eval('#put-result .error', (lines) => lines.map((line) => line.textContent));

test('put back: the native d88put\'s image byte for byte; unchanged files give the image itself', async () => {
  const sample = makeSample('put.d88');
  const original = fs.readFileSync(sample);
  const { page, context, errors } = await openPage();
  assert.equal(await page.$eval('#put', (section) => section.hidden), true);
  await cut(page, sample);
  assert.equal(await page.$eval('#put', (section) => section.hidden), false);
  const files = {};
  for (const name of ['PROG', 'PROG2', 'MUSIC']) files[name] = await download(page, name);

  // As they were cut: the same image, and d88put's lines.
  assert.equal(await putInPage(page, files), 'put');
  assert.deepEqual(await putLines(page), nativePut(sample, files).lines);
  assert.equal(await page.getAttribute('#put-image', 'download'), 'put.d88');
  assert.ok((await downloadFrom(page, '#put-image')).equals(original));

  // Edited, with a file d88put does not know beside them.
  const edited = {
    PROG: Buffer.concat([Buffer.from('EDITED BY THE PAGE TEST'), files.PROG.subarray(23)]),
    MUSIC: Buffer.from(files.MUSIC).fill(0x55, 2000, 2007),
  };
  const expected = nativePut(sample, edited);
  assert.ok(expected.image && !expected.image.equals(original));
  assert.equal(await putInPage(page, { ...edited, 'notes.txt': Buffer.from('not a cut file\n') }), 'put');
  assert.deepEqual(await putLines(page), expected.lines);
  assert.deepEqual(expected.lines, ['putting ... PROG', 'putting ... MUSIC']);
  assert.match(await page.textContent('#put-result'), /notes\.txt is ignored: only files named PROG, PROG2 or MUSIC go back\./);
  assert.ok((await downloadFrom(page, '#put-image')).equals(expected.image), 'the page\'s image differs from d88put\'s');

  // Another image forgets the put.
  await cut(page, makeSample('another.d88', '--damaged'));
  assert.equal(await page.$('#put-image'), null);
  assert.equal(await page.textContent('#put-result'), '');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a put refused is said in d88put\'s words, in the page\'s language, and offers no image', async () => {
  const damaged = makeSample('refused.d88', '--damaged');
  const { page, context, errors } = await openPage({ locale: 'ja-JP' });
  await cut(page, damaged);
  const short = { PROG2: Buffer.alloc(100) };
  assert.equal(await putInPage(page, short), 'refused');
  const refusal = nativePut(damaged, short, { env: japanese });
  assert.equal(refusal.image, null);
  assert.deepEqual(await putErrors(page), refusal.errors);
  assert.match(refusal.errors[0], /^d88put: PROG2 は 100 バイトですが、/);
  assert.equal(await page.$('#put-image'), null);

  // Said again in English when the page switches.
  await switchTo(page, 'en');
  await page.waitForSelector('#put-result[data-state="refused"]');
  assert.deepEqual(await putErrors(page), nativePut(damaged, short).errors);
  assert.match(await page.textContent('#put-result'), /PROG2 is 100 bytes, but d88cut cuts 24576 bytes for it/);

  // A good file, put in Japanese: d88put's Japanese lines.
  await switchTo(page, 'ja');
  const good = { PROG2: await download(page, 'PROG2') };
  assert.equal(await putInPage(page, good), 'put');
  const put = nativePut(damaged, good, { env: japanese });
  assert.deepEqual(await putLines(page), put.lines);
  assert.deepEqual(put.lines, ['書き戻し中 ... PROG2']);
  assert.ok((await downloadFrom(page, '#put-image')).equals(put.image));
  assert.deepEqual(errors, []);
  await context.close();
});

test('a write-protected image: refused, then put when the box says so', async () => {
  const marked = makeSample('protected.d88', '--marked');
  const { page, context } = await openPage();
  await cut(page, marked);
  const files = { MUSIC: Buffer.from(await download(page, 'MUSIC')).fill(0x41, 0, 4) };
  assert.equal(await putInPage(page, files), 'refused');
  assert.deepEqual(await putErrors(page), nativePut(marked, files).errors);
  assert.match((await putErrors(page))[0], /write-protected/);
  await page.check('#put-force');
  await page.waitForSelector('#put-result[data-state="put"]');
  const forced = nativePut(marked, files, { options: ['--force'] });
  assert.ok((await downloadFrom(page, '#put-image')).equals(forced.image));
  // Ticked for this image, not for the next.
  await cut(page, makeSample('next.d88', '--marked'));
  assert.equal(await page.isChecked('#put-force'), false);
  await context.close();
});

// Figures for the README, printed and never asserted, but the single
// file's size: from choosing a 1.2 MB image to the download links, and to
// the whole answer with the map, against the native d88cut on the same
// image (medians of 3); the WebAssembly's start-up; the size of the page's
// files.
test('fast and light: the figures', async () => {
  const large = makeSample('large.d88', '--2hd');
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const nativeRuns = [];
  let expected;
  for (let run = 0; run < 5; ++run) {
    expected = nativeCut(large);
    nativeRuns.push(expected.milliseconds);
  }
  const listing = nativeListing(large);
  const figures = [];
  for (const [form, url] of [['served site', `${origin}/`], ['d88cut.html', pathToFileURL(singleFile).href]]) {
    const answers = [];
    const links = [];
    const startups = [];
    for (let run = 0; run < 3; ++run) {
      const { page, context } = await openPage({ url });
      startups.push(await page.evaluate(() => performance.getEntriesByName('d88cut-startup')[0].duration));
      await cut(page, large);
      const measured = (name) => performance.getEntriesByName(name)[0].duration;
      links.push(await page.evaluate(measured, 'd88cut-links'));
      answers.push(await page.evaluate(measured, 'd88cut-answer'));
      if (run === 0) await expectNativeFiles(page, expected.files, listing);
      await context.close();
    }
    figures.push(`${form}: start-up ${median(startups).toFixed(1)} ms, ` +
      `download links ${median(links).toFixed(1)} ms, ` +
      `whole answer ${median(answers).toFixed(1)} ms`);
  }
  const sizes = fs.readdirSync(site).sort().map((name) => `${name} ${fs.statSync(path.join(site, name)).size}`);
  const single = fs.statSync(singleFile).size;
  console.log([
    `figures: ${path.basename(large)}, ${fs.statSync(large).size} bytes`,
    `native d88cut: ${median(nativeRuns).toFixed(1)} ms (median of 5, with the process start)`,
    ...figures,
    `site files (bytes): ${sizes.join(', ')}`,
    `d88cut.html: ${single} bytes`,
  ].join('\n'));
  assert.ok(single < 400 * 1024, `d88cut.html is ${single} bytes`);
});
