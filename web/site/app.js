// The page: hands the chosen image to the worker, which runs the project's
// C++ (d88cut, d88put, d88ls's facts as JSON, and d88ls's dump of a track's
// bytes), and presents what comes back. Nothing here decides anything about
// the image: every count, reason, note and the map's layout are the C++'s,
// and every word is in words.js, which the C++ writes from its own table and
// po/ja.po. A word that takes values says where with %s and %d; fill() only
// puts them there.
//
// A classic script, so that the page also works as one file opened from
// the disk (d88cut.html), where module scripts are not run. There the
// worker's code is inside the page, and runs from a blob: URL.
/* global pageWords */
const $ = (id) => document.getElementById(id);
const input = $('image-file');
const messages = $('messages');
const fileList = $('files');
const putSection = $('put');
const putInput = $('put-files');
const putForce = $('put-force');
const putResult = $('put-result');
const disk = $('disk');
const cutsPanel = $('cuts');
const imagesPanel = $('images');
const diskFilesPanel = $('disk-files');
const map = $('track-map');
const details = $('track-details');
const viewerCaption = $('viewer-caption');
const sectorBytes = $('sector-bytes');
const dropZone = $('drop-zone');

// The languages the page speaks, the first its fallback; the user's choice
// is kept under this key.
const languages = Object.keys(pageWords);
const languageKey = 'd88cut-language';

// Storage may be refused (a browser setting, some file: pages): then the
// choice lasts as long as the page.
function storedLanguage() {
  try {
    const code = localStorage.getItem(languageKey);
    return languages.includes(code) ? code : null;
  } catch {
    return null;
  }
}

function storeLanguage(code) {
  try {
    localStorage.setItem(languageKey, code);
  } catch {
    // Not kept; the page still speaks it.
  }
}

// The first of the browser's languages that the page speaks ("ja-JP" is
// Japanese), else the fallback.
function browserLanguage() {
  const tags = navigator.languages && navigator.languages.length > 0
    ? navigator.languages : [navigator.language];
  for (const tag of tags) {
    const code = String(tag || '').toLowerCase().split('-')[0];
    if (languages.includes(code)) return code;
  }
  return languages[0];
}

let language = storedLanguage() || browserLanguage();
let words = pageWords[language];

// The word `key` with `values` put where its text says: %s and %d in turn,
// %% a percent sign.
function word(key, ...values) {
  let next = 0;
  return words[key].replace(/%([sd%])/g, (match, kind) => (kind === '%' ? '%' : String(values[next++])));
}

let links = [];
let diskLinks = [];
let putLink = null;
// The requests the worker is answering, by id.
const pending = new Map();
let nextRequest = 1;
// What #messages shows, as a function of the words, so that it can be
// said again in another language.
let status = () => {};
// The current image: its name, what d88cut printed and wrote, its cuts,
// then its whole listing, each track's dump once asked for, and what the
// viewer shows. The cuts, listing and dumps are in the language `shownIn`.
let image = null;
let cuts = [];
let listing = null;
let dumps = new Map();
let viewing = null;
let shownIn = language;
// The files of each image's own file system that can be read whole, by
// image index: Map(file index -> {name, bytes}).
let diskFiles = new Map();
// The last put: the edited files, those ignored, and d88put's answer.
let put = null;

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  if (className) node.className = className;
  return node;
}

function setState(state) {
  document.body.dataset.state = state;
}

function setStatus(render) {
  status = render;
  status();
}

function say(...paragraphs) {
  messages.replaceChildren(...paragraphs.map((text) => element('p', text)));
}

function sayError(text) {
  messages.replaceChildren(element('p', text, 'error'));
}

// The switch: each language named in itself.
function showSwitch() {
  const group = $('language');
  group.setAttribute('aria-label', word('languageLabel'));
  if (group.children.length === 0) {
    group.append(...languages.map((code) => {
      const button = element('button', pageWords[code].languageName);
      button.type = 'button';
      button.lang = code;
      button.dataset.language = code;
      button.addEventListener('click', () => chooseLanguage(code));
      return button;
    }));
  }
  for (const button of group.children) {
    button.setAttribute('aria-pressed', String(button.dataset.language === language));
  }
}

function putWords() {
  document.documentElement.lang = language;
  document.title = word('title');
  document.querySelector('meta[name="description"]').content = word('description');
  for (const node of document.querySelectorAll('[data-word]')) {
    node.textContent = word(node.dataset.word);
  }
  showLegend();
  showSwitch();
}

// The map's key: the kinds of cell, and each cut's own outline, named by
// the listing.
function showLegend() {
  const key = (kind, text) => [element('span', '', `key ${kind}`), element('span', text, 'key-text')];
  const kinds = [['present', 'legendPresent'], ['absent', 'legendAbsent'], ['odd', 'legendOdd'],
    ['marked', 'legendMarked']];
  $('legend').replaceChildren(...kinds.flatMap(([kind, name]) => key(kind, word(name))),
    ...(listing ? listing.cuts : []).flatMap((cut, at) => key(`cut cut-${at}`, word('legendCutInto', cut.name))),
    ...key('stop', word('legendStop')));
}

// The worker: worker.js beside the page, or, in the single file, the
// worker's code from the page itself.
function startWorker() {
  const inline = document.getElementById('d88cut-worker');
  if (inline) {
    const source = new Blob([inline.textContent], { type: 'text/javascript' });
    return new Worker(URL.createObjectURL(source));
  }
  return new Worker('worker.js');
}

function workerFailed(why) {
  setState('failed');
  const fromDisk = location.protocol === 'file:' && !document.getElementById('d88cut-worker');
  setStatus(() => sayError(fromDisk ? word('fromDisk') : word('cannotStart', why)));
}

performance.mark('d88cut-loading');
putWords();
setStatus(() => say(word('loading')));
let worker = null;
try {
  worker = startWorker();
} catch (error) {
  worker = null;
  workerFailed(error.message);
}

// Asks the worker; resolves with its answer, rejects with its error.
function ask(request, transfer = []) {
  return new Promise((resolve, reject) => {
    const id = nextRequest++;
    pending.set(id, { resolve, reject });
    worker.postMessage({ ...request, id }, transfer);
  });
}

function rejectAll(why) {
  for (const { reject } of pending.values()) reject(new Error(why));
  pending.clear();
}

function onWorkerMessage({ data }) {
  if (data.type === 'ready') {
    performance.measure('d88cut-startup', 'd88cut-loading');
    input.disabled = false;
    setState('ready');
    setStatus(() => say(word('ready')));
  } else if (data.type === 'failed') {
    workerFailed(data.error);
  } else if (pending.has(data.id)) {
    const { resolve, reject } = pending.get(data.id);
    pending.delete(data.id);
    if (data.error !== undefined) reject(new Error(data.error));
    else resolve(data);
  }
}

function onWorkerError(event) {
  event.preventDefault();
  const why = event.message || word('unknownError');
  if (document.body.dataset.state === 'loading') {
    workerFailed(why);
  } else {
    rejectAll(why);
  }
}

// What d88cut printed, line by line as it printed them, and in plain words
// what the result means.
function showMessages() {
  const result = image.result;
  const parts = [];
  if (result.lines.length > 0) {
    parts.push(element('pre', result.lines.join('\n'), 'tool-output'));
  }
  if (!listing) {
    parts.push(element('p', word('notOpened'), 'error'));
  } else if (listing.images.length === 0) {
    parts.push(element('p', word('noImage', listing.no_image_text), 'error'));
  } else if (result.files.length === 0) {
    parts.push(element('p', word('nothingCut'), 'error'));
  } else if (listing.cuts.some((cut) => cut.stop)) {
    parts.push(element('p', word('someStop')));
  }
  if (listing && listing.trailing_text) parts.push(element('p', listing.trailing_text));
  for (const line of result.errors) {
    parts.push(element('p', word('alsoReports', line), 'error'));
  }
  // The archive's other files that could not be read.
  for (const line of result.notes || []) parts.push(element('p', line, 'error'));
  messages.replaceChildren(...parts);
}

// A download keeps exactly its name only when its Blob has a type: without
// one, Chromium saves "PROG" as "PROG.txt".
function downloadUrl(bytes) {
  return URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
}

function showFiles(files) {
  for (const url of links) URL.revokeObjectURL(url);
  links = [];
  if (files.length === 0) {
    fileList.replaceChildren(element('li', word('noFiles'), 'quiet'));
    return;
  }
  // In the order of d88cut's cut table, as the listing has it.
  const order = (name) => cuts.findIndex((entry) => entry.name === name);
  const sorted = [...files].sort((a, b) => order(a.name) - order(b.name));
  fileList.replaceChildren(...sorted.map((file) => {
    const url = downloadUrl(file.bytes);
    links.push(url);
    const link = element('a', fileText(file.name));
    link.href = url;
    link.download = file.name;
    const show = element('button', word('showBytes'), 'show-bytes');
    show.type = 'button';
    show.dataset.file = file.name;
    show.setAttribute('aria-label', word('showBytesOf', file.name));
    show.addEventListener('click', () => showFileBytes(file.name));
    const item = element('li');
    item.append(link, ' ', show);
    return item;
  }));
}

// What a written file holds, as the listing says it.
function fileText(name) {
  const cut = cuts.find((entry) => entry.name === name);
  return cut ? cut.file_text : name;
}

// The viewer: a caption the C++ wrote, and rows of hexdump -C the C++ made.
function showBytes(caption, rows) {
  viewerCaption.textContent = caption;
  viewerCaption.className = '';
  sectorBytes.textContent = rows.join('\n');
  sectorBytes.hidden = false;
}

function showViewerError(text) {
  viewerCaption.textContent = text;
  viewerCaption.className = 'error';
  sectorBytes.hidden = true;
}

async function showFileBytes(name) {
  viewing = { file: name };
  viewerCaption.textContent = word('viewerBusy');
  try {
    const answer = await ask({ type: 'file', name });
    showBytes(fileText(name), answer.rows);
  } catch (error) {
    showViewerError(word('failed', error.message));
  }
}

function trackDump(index) {
  if (!dumps.has(index)) {
    dumps.set(index, ask({ type: 'track', image: listing.images[0].index, track: index, language: shownIn })
      .then((answer) => answer.dump));
  }
  return dumps.get(index);
}

// Record `record` (from 0, in stored order) of track `index`.
async function showSector(index, record) {
  viewing = { track: index, record };
  viewerCaption.textContent = word('viewerBusy');
  try {
    const dump = await trackDump(index);
    if (dump.problem) {
      showViewerError(dump.problem.join(' '));
    } else if (!dump.records[record]) {
      showViewerError(word('notFound'));
    } else {
      showBytes(dump.records[record].line, dump.records[record].rows);
    }
  } catch (error) {
    dumps.delete(index);
    showViewerError(word('failed', error.message));
  }
}

const idText = (id) => `C${id[0]} H${id[1]} R${id[2]} N${id[3]}`;

// A sector's button: its ID, and what marks it.
function sectorText(id, record) {
  if (!record.marked) return id;
  const reported = record.status !== 'ok';
  if (reported && record.deleted) return word('sectorMarkedDeleted', id, record.status_text);
  if (record.deleted) return word('sectorDeleted', id);
  return word('sectorMarked', id, record.status_text);
}

// What the map and the details say of track `index`.
function trackFacts(index, tracks) {
  const track = tracks.get(index);
  const present = Boolean(track && track.records.length > 0);
  const lines = [];
  if (track) {
    lines.push(track.sectors_text);
    if (track.groups.length > 0) lines.push(track.groups.join(', '));
    for (const note of track.notes) lines.push(word('note', note.text));
  }
  const marked = Boolean(track && track.records.some((record) => record.marked));
  if (marked) lines.push(word('hasMarked'));
  // Where each cut's file really comes from: up to where it stops.
  const inCuts = listing.cuts.filter((cut) => cut.cut_tracks.includes(index));
  for (const cut of inCuts) lines.push(word('partOf', cut.name));
  const stops = listing.cuts.filter((cut) => cut.stop && cut.stop.track === index);
  for (const cut of stops) lines.push(word('stopsHere', cut.name, cut.stop.text));
  return {
    track,
    present,
    heading: track ? track.label : word('absentTrack', index),
    lines,
    marked,
    cuts: inCuts,
    stops: stops.length > 0,
  };
}

function showDetails(index, facts) {
  const parts = [element('h3', facts.heading)];
  if (facts.track && !facts.track.unformatted && facts.track.records.length > 0) {
    const sectors = element('div', undefined, 'sectors');
    sectors.setAttribute('role', 'group');
    sectors.setAttribute('aria-label', word('sectorsLabel'));
    facts.track.records.forEach((record, at) => {
      const button = element('button', sectorText(idText(facts.track.ids[at]), record),
        record.marked ? 'sector marked' : 'sector');
      button.type = 'button';
      button.dataset.record = String(at);
      button.addEventListener('click', () => showSector(index, at));
      sectors.append(button);
    });
    parts.push(sectors);
  }
  parts.push(...facts.lines.map((line) => element('p', line)));
  details.replaceChildren(...parts);
  details.dataset.track = String(index);
}

function focusCell(cell) {
  if (!cell) return;
  for (const other of map.querySelectorAll('[tabindex="0"]')) other.tabIndex = -1;
  cell.tabIndex = 0;
  cell.focus();
}

function showDetailsHint() {
  details.replaceChildren(element('p', word('detailsHint'), 'quiet'));
  delete details.dataset.track;
}

// The map as the listing lays it out: its rows, each a head over a run of
// cylinders, one cell per track index. The details of track `shown` stay
// shown, and its cell the map's tab stop.
function showMap(first, shown) {
  const tracks = new Map((first.readable ? first.tracks : []).map((track) => [track.track, track]));
  $('map-heading').textContent = word('mapHeading', first.index);
  map.setAttribute('aria-label', word('mapHeading', first.index));
  const rows = listing.map.rows.map((row, rowAt) => {
    const line = element('div', undefined, 'map-row');
    line.setAttribute('role', 'row');
    line.setAttribute('aria-label', row.label);
    line.dataset.head = String(row.head);
    line.title = row.label;
    line.append(...row.tracks.map((index, column) => {
      const facts = trackFacts(index, tracks);
      const cell = element('div', '', 'track');
      cell.setAttribute('role', 'gridcell');
      cell.dataset.track = String(index);
      cell.dataset.row = String(rowAt);
      cell.dataset.column = String(column);
      cell.classList.add(facts.present ? 'present' : 'absent');
      if (facts.track && facts.track.notes.length > 0) cell.classList.add('odd');
      if (facts.marked) cell.classList.add('marked');
      if (facts.cuts.length > 0) {
        // Each cut in its own colour, so that adjacent cuts stay apart.
        cell.classList.add('cut', ...facts.cuts.map((cut) => `cut-${listing.cuts.indexOf(cut)}`));
        cell.dataset.cuts = facts.cuts.map((cut) => cut.name).join(' ');
      }
      if (facts.stops) cell.classList.add('stop');
      // Said once, when the cell gets the focus; the details, which say
      // the same at more length, are not a live region.
      cell.setAttribute('aria-label', [facts.heading, ...facts.lines].join('. '));
      cell.title = [facts.heading, ...facts.lines].join('\n');
      cell.tabIndex = -1;
      cell.addEventListener('focus', () => showDetails(index, facts));
      cell.addEventListener('click', () => focusCell(cell));
      if (index === shown) showDetails(index, facts);
      return cell;
    }));
    return line;
  });
  map.replaceChildren(...rows);
  const stop = (shown !== undefined && map.querySelector(`[data-track="${shown}"]`)) ||
    map.querySelector('[role="gridcell"]');
  if (stop) stop.tabIndex = 0;
  if (shown === undefined) showDetailsHint();
}

// The grid's keys: arrows move by one cell, Home and End to the ends of
// the row, Ctrl+Home and Ctrl+End to the first and last cell, Enter on to
// the track's first sector.
map.addEventListener('keydown', (event) => {
  const cell = event.target.closest('[role="gridcell"]');
  if (!cell) return;
  const rows = [...map.querySelectorAll('[role="row"]')];
  const row = Number(cell.dataset.row);
  const column = Number(cell.dataset.column);
  const cellAt = (r, c) => {
    if (r < 0 || r >= rows.length) return null;
    const cells = rows[r].querySelectorAll('[role="gridcell"]');
    return cells[Math.max(0, Math.min(c, cells.length - 1))] || null;
  };
  const lastRow = rows.length - 1;
  let next;
  switch (event.key) {
    case 'ArrowRight': next = cellAt(row, column + 1); break;
    case 'ArrowLeft': next = column > 0 ? cellAt(row, column - 1) : null; break;
    case 'ArrowDown': next = cellAt(row + 1, column); break;
    case 'ArrowUp': next = cellAt(row - 1, column); break;
    case 'Home': next = event.ctrlKey ? cellAt(0, 0) : cellAt(row, 0); break;
    case 'End': next = event.ctrlKey ? cellAt(lastRow, Infinity) : cellAt(row, Infinity); break;
    case 'Enter':
    case ' ': {
      const sector = details.querySelector('button.sector');
      if (sector) sector.focus();
      event.preventDefault();
      return;
    }
    default: return;
  }
  event.preventDefault();
  if (next) focusCell(next);
});

function showCuts(first) {
  cutsPanel.replaceChildren(element('h3', word('cutsHeading', first.index)),
    ...listing.cuts.map((cut) => {
      const block = element('div', undefined, cut.stop ? 'cut stopped' : 'cut whole');
      block.dataset.cut = cut.name;
      block.append(element('p', cut.summary, 'summary'));
      if (cut.marked.length > 0) {
        block.classList.add('has-marked');
        const list = element('ul', undefined, 'marked');
        list.setAttribute('aria-label', word('markedSectors'));
        for (const sector of cut.marked) {
          const button = element('button', sector.text, 'marked-sector');
          button.type = 'button';
          button.dataset.track = String(sector.track);
          // The listing says which of the track's records the cut read.
          button.addEventListener('click', () => showSector(sector.track, sector.record));
          const item = element('li');
          item.append(button);
          list.append(item);
        }
        block.append(list);
      }
      return block;
    }));
}

function showImages(images) {
  const list = element('ul', undefined, 'image-list');
  for (const entry of images) {
    const item = element('li');
    item.dataset.image = String(entry.index);
    item.append(element('p', entry.line, 'image-line'));
    if (entry.readable) {
      const facts = element('dl');
      const add = (term, ...values) => {
        facts.append(element('dt', term), ...values.map((value) => element('dd', value)));
      };
      add(word('writeProtection'), entry.write_protect_text);
      add(word('tracks'), entry.summary);
      if (entry.notes.length > 0) add(word('notes'), ...entry.notes.map((note) => note.text));
      item.append(facts);
    }
    list.append(item);
  }
  const parts = [element('h3', word('imagesHeading'))];
  if (images.length > 1) parts.push(element('p', word('imagesIntro')));
  imagesPanel.replaceChildren(...parts, list);
}

// The files of each image's own file system, as the listing has them: the
// kind, then a row per file and folder with its name, type and size, and
// a link that saves the file's bytes under its name, or why it cannot be
// read.
function showDiskFiles() {
  for (const url of diskLinks) URL.revokeObjectURL(url);
  diskLinks = [];
  const parts = [element('h3', word('diskFilesHeading'))];
  for (const entry of listing.images) {
    if (!entry.readable) continue;
    const block = element('div', undefined, 'disk-files');
    block.dataset.image = String(entry.index);
    block.append(element('p', word('diskFilesOf', entry.index, entry.filesystem_text), 'fs-kind'));
    if (entry.filesystem && entry.filesystem.files.length > 0) {
      const readable = diskFiles.get(entry.index) || new Map();
      const table = element('table', undefined, 'fs-files');
      const head = element('tr');
      for (const key of ['columnName', 'columnType', 'columnSize', 'columnFile']) {
        const cell = element('th', word(key));
        cell.scope = 'col';
        head.append(cell);
      }
      table.append(element('thead'), element('tbody'));
      table.tHead.append(head);
      entry.filesystem.files.forEach((file, index) => {
        const row = element('tr');
        row.dataset.file = file.name;
        const name = element('td', file.directory ? `${file.name}/` : file.name, 'fs-name');
        const size = element('td', file.directory ? '' : file.size_text, 'fs-size');
        const action = element('td');
        const saved = readable.get(index);
        if (file.damaged) {
          row.classList.add('damaged');
          action.append(element('span', word('fileDamaged', file.damaged.text), 'error'));
        } else if (saved) {
          const url = downloadUrl(saved.bytes);
          diskLinks.push(url);
          const link = element('a', saved.name);
          link.href = url;
          link.download = saved.name;
          link.setAttribute('aria-label', word('saveFile', file.name));
          action.append(link);
        }
        row.append(name, element('td', file.type_text), size, action);
        table.tBodies[0].append(row);
      });
      block.append(table);
    }
    parts.push(block);
  }
  diskFilesPanel.replaceChildren(...parts);
}

// Reads, once per image chosen, the files of every image that has a file
// system; the bytes do not depend on the language.
async function readDiskFiles(listed) {
  const read = new Map();
  for (const entry of listed ? listed.images : []) {
    if (!entry.readable || !entry.filesystem) continue;
    const answer = await ask({ type: 'diskFiles', image: entry.index });
    read.set(entry.index, new Map(answer.files.map((file) => [file.index, file])));
  }
  return read;
}

function clearViewer() {
  viewing = null;
  viewerCaption.textContent = word('viewerHint');
  viewerCaption.className = 'quiet';
  sectorBytes.textContent = '';
  sectorBytes.hidden = true;
}

// What the viewer showed, said again in the current language.
function showViewingAgain() {
  if (!viewing) {
    clearViewer();
  } else if (viewing.file) {
    showFileBytes(viewing.file);
  } else {
    showSector(viewing.track, viewing.record);
  }
}

// First what d88cut printed and wrote, with what d88ls says of each file;
// the disk follows when the whole listing is made.
function showCut(result, cutsJson) {
  image.result = result;
  cuts = cutsJson ? JSON.parse(cutsJson).cuts : [];
  listing = null;
  dumps = new Map();
  setStatus(() => {
    const parts = [];
    if (result.lines.length > 0) {
      parts.push(element('pre', result.lines.join('\n'), 'tool-output'));
    }
    parts.push(element('p', word('reading'), 'quiet'));
    messages.replaceChildren(...parts);
  });
  showFiles(result.files);
  clearViewer();
  disk.hidden = true;
  performance.measure('d88cut-links', 'd88cut-chosen');
}

// The whole listing: the messages, the disk, and the put section.
function showDisk(listingJson) {
  listing = listingJson ? JSON.parse(listingJson) : null;
  setStatus(showMessages);
  const loaded = Boolean(listing && listing.images.length > 0);
  if (loaded) {
    const first = listing.images[0];
    showCuts(first);
    showImages(listing.images);
    showDiskFiles();
    const shown = details.dataset.track;
    showMap(first, shown === undefined ? undefined : Number(shown));
  }
  showLegend();
  disk.hidden = !loaded;
  putSection.hidden = !loaded;
  // An image from an archive goes back as a plain D88 file: the archive
  // itself cannot be changed here.
  const fromArchive = $('put-archive');
  fromArchive.hidden = !(loaded && image.archive);
  fromArchive.textContent = fromArchive.hidden ? '' : word('putFromArchive', image.archive, image.saveName);
}

// The cuts and the listing again in the page's language, once an image is
// shown; again if the language changes meanwhile.
async function listAgain() {
  const shown = image;
  // Nothing cut: the lines on why stay as the C++ said them.
  if (!image) {
    shownIn = language;
    return;
  }
  while (shownIn !== language) {
    const code = language;
    const [cutsAnswer, listingAnswer] = await Promise.all([
      ask({ type: 'cuts', language: code }), ask({ type: 'listing', language: code })]);
    if (shown !== image) return;
    if (code !== language) continue;
    shownIn = code;
    cuts = cutsAnswer.cuts ? JSON.parse(cutsAnswer.cuts).cuts : [];
    dumps = new Map();
    showFiles(image.result.files);
    showDisk(listingAnswer.listing);
    showViewingAgain();
  }
}

async function start(file) {
  const state = document.body.dataset.state;
  if (!file || state === 'loading' || state === 'failed' || state === 'working') return;
  performance.clearMarks('d88cut-chosen');
  performance.clearMeasures('d88cut-links');
  performance.clearMeasures('d88cut-answer');
  performance.mark('d88cut-chosen');
  setState('working');
  forgetPut();
  putSection.hidden = true;
  delete details.dataset.track;
  setStatus(() => say(word('cutting', file.name)));
  let data;
  try {
    data = await file.arrayBuffer();
  } catch (error) {
    setState('error');
    const why = error.message || error.name;
    setStatus(() => sayError(word('cannotRead', file.name, why)));
    return;
  }
  shownIn = language;
  await show(ask({ type: 'open', name: file.name, bytes: data, language: shownIn }, [data]), file.name);
}

// What the worker made of a file, or of the image chosen in an archive:
// the image cut, the images to choose from, or why nothing is cut.
async function show(asked, fileName) {
  try {
    const result = await asked;
    if (!result.files) {
      showNothingCut(result, fileName);
      return;
    }
    const source = result.source;
    // An image from an archive is saved as a plain D88 file of its own
    // name: the archive cannot be changed here.
    image = {
      name: result.name,
      saveName: source ? source.saveName : result.name,
      archive: source ? fileName : null,
      result,
    };
    diskFiles = new Map();
    showCut(result, result.cuts);
    const listingJson = (await ask({ type: 'listing', language: shownIn })).listing;
    diskFiles = await readDiskFiles(listingJson ? JSON.parse(listingJson) : null);
    showDisk(listingJson);
    // The language was switched while the image was cut.
    await listAgain();
    setState('done');
    performance.measure('d88cut-answer', 'd88cut-chosen');
  } catch (error) {
    setState('error');
    disk.hidden = true;
    putSection.hidden = true;
    const why = error.message;
    setStatus(() => sayError(word('failed', why || word('unknownError'))));
  }
}

// No image is cut: the C++'s lines on why (an archive to unpack first, a
// file that holds no image, a damaged archive), or the images of an
// archive to choose one from.
function showNothingCut(result, fileName) {
  image = null;
  cuts = [];
  listing = null;
  showFiles([]);
  clearViewer();
  disk.hidden = true;
  putSection.hidden = true;
  const notes = (result.notes || []).map((line) => element('p', line, 'error'));
  if (result.choices) {
    setState('choose');
    const list = element('ul', undefined, 'entry-choices');
    for (const choice of result.choices) {
      const button = element('button', choice.name, 'entry-choice');
      button.type = 'button';
      button.dataset.entry = String(choice.index);
      button.addEventListener('click', () => chooseEntry(choice, fileName));
      const item = element('li');
      item.append(button);
      list.append(item);
    }
    setStatus(() => messages.replaceChildren(element('p', word('chooseEntry', fileName)), list, ...notes));
    return;
  }
  setState('done');
  setStatus(() => messages.replaceChildren(...notes,
    ...result.refused.map((line) => element('p', line, 'error'))));
}

// Cuts the image `choice` of the archive the worker opened last.
async function chooseEntry(choice, fileName) {
  if (document.body.dataset.state !== 'choose') return;
  performance.clearMarks('d88cut-chosen');
  performance.mark('d88cut-chosen');
  setState('working');
  setStatus(() => say(word('cutting', choice.name)));
  shownIn = language;
  await show(ask({ type: 'entry', index: choice.index, language: shownIn }), fileName);
}

// Putting edited files back: d88put itself, in the worker, on the image
// as it was loaded; a new image to download, or its refusal.

// A new image starts afresh, without --force: the box was ticked for
// another image.
function forgetPut() {
  put = null;
  putForce.checked = false;
  if (putLink) URL.revokeObjectURL(putLink);
  putLink = null;
  putInput.value = '';
  putResult.replaceChildren();
  delete putResult.dataset.state;
}

// The put's result: the files ignored, then d88put's lines and the new
// image, or its refusal, or what went wrong (a word and its values).
// Its data-state says which: working, put, refused or error.
function showPut() {
  const parts = put.ignored.map((name) => element('p', word('putIgnored', name), 'hint'));
  if (put.failure) {
    putResult.dataset.state = 'error';
    parts.push(element('p', word(...put.failure), 'error'));
  } else if (!put.answer) {
    putResult.dataset.state = 'working';
    parts.push(element('p', word('putBusy', image.name), 'quiet'));
  } else {
    putResult.dataset.state = put.answer.exitCode === 0 ? 'put' : 'refused';
    const { lines, errors, exitCode } = put.answer;
    if (lines.length > 0) parts.push(element('pre', lines.join('\n'), 'tool-output'));
    for (const line of errors) parts.push(element('p', line, 'error'));
    if (exitCode === 0) {
      const link = element('a', image.saveName);
      link.id = 'put-image';
      link.href = putLink;
      link.download = image.saveName;
      const ready = element('p', `${word('putReady')} `);
      ready.append(link);
      parts.push(ready);
    } else {
      parts.push(element('p', word('putRefused')));
    }
  }
  putResult.replaceChildren(...parts);
}

// Runs the put `put` asks for, in the page's language (its lines are
// d88put's), again if the language changes meanwhile.
async function runPut() {
  const request = put;
  request.answer = null;
  request.failure = null;
  showPut();
  let answer;
  let asked;
  do {
    asked = language;
    try {
      // Copies, not transferred: a run in another language needs them.
      answer = await ask({
        type: 'put', name: image.name, files: request.files, force: request.force, language: asked,
      });
    } catch (error) {
      answer = null;
      request.failure = ['putFailed', error.message || word('unknownError')];
    }
    if (request !== put) return;
  } while (asked !== language && !request.failure);
  if (putLink) URL.revokeObjectURL(putLink);
  putLink = answer && answer.image ? downloadUrl(answer.image) : null;
  request.answer = answer;
  request.language = asked;
  showPut();
}

async function putBack(chosen) {
  // The same files, edited again, can then be chosen again: the browser
  // reports no change for the same choice.
  putInput.value = '';
  if (chosen.length === 0 || !image || putSection.hidden) return;
  // Only the names d88cut writes go back; d88put reads no other file.
  const names = new Set(cuts.map((cut) => cut.name));
  const request = { files: [], ignored: [], force: putForce.checked, failure: null };
  put = request;
  for (const file of chosen) {
    if (!names.has(file.name)) {
      request.ignored.push(file.name);
      continue;
    }
    try {
      request.files.push({ name: file.name, bytes: await file.arrayBuffer() });
    } catch (error) {
      if (request !== put) return;
      request.failure = ['cannotRead', file.name, error.message || error.name];
      showPut();
      return;
    }
  }
  if (request === put) await runPut();
}

// A cut under way, or a listing being made again, will see the new
// language when it ends.
async function chooseLanguage(code) {
  if (code === language) return;
  language = code;
  words = pageWords[code];
  storeLanguage(code);
  putWords();
  status();
  if (put) {
    if (put.answer && put.language !== code) runPut();
    else showPut();
  }
  if (document.body.dataset.state !== 'done') return;
  setState('working');
  try {
    await listAgain();
    setState('done');
  } catch (error) {
    setState('error');
    const why = error.message;
    setStatus(() => sayError(word('failed', why || word('unknownError'))));
  }
}

if (worker) {
  worker.addEventListener('message', onWorkerMessage);
  worker.addEventListener('error', onWorkerError);
}

input.addEventListener('change', () => start(input.files[0]));
putInput.addEventListener('change', () => putBack([...putInput.files]));
// The box changes what d88put is asked: the last files are put again.
putForce.addEventListener('change', () => {
  if (put && put.answer) {
    put.force = putForce.checked;
    runPut();
  }
});

// The whole window takes a dropped image.
let dragDepth = 0;
window.addEventListener('dragenter', (event) => {
  event.preventDefault();
  dragDepth += 1;
  dropZone.hidden = false;
});
window.addEventListener('dragleave', () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) dropZone.hidden = true;
});
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => {
  event.preventDefault();
  dragDepth = 0;
  dropZone.hidden = true;
  start(event.dataTransfer.files[0]);
});
