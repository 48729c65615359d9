// The page: hands the chosen image to the worker, which runs the project's
// C++ (d88cut, d88ls's facts as JSON, and d88ls's dump of a track's bytes),
// and presents what comes back. Nothing here decides anything about the
// image: every count, reason, note and the map's layout are the C++'s, and
// every word is in words.js.
//
// A classic script, so that the page also works as one file opened from
// the disk (d88cut.html), where module scripts are not run. There the
// worker's code is inside the page, and runs from a blob: URL.
/* global pageWords */
const words = pageWords;
const $ = (id) => document.getElementById(id);
const input = $('image-file');
const messages = $('messages');
const fileList = $('files');
const disk = $('disk');
const cutsPanel = $('cuts');
const imagesPanel = $('images');
const map = $('track-map');
const details = $('track-details');
const viewerCaption = $('viewer-caption');
const sectorBytes = $('sector-bytes');
const dropZone = $('drop-zone');

let links = [];
// The requests the worker is answering, by id.
const pending = new Map();
let nextRequest = 1;
// The current image's cuts, then its whole listing, and each track's dump
// once asked for.
let cuts = [];
let listing = null;
let dumps = new Map();

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  if (className) node.className = className;
  return node;
}

function setState(state) {
  document.body.dataset.state = state;
}

function say(...paragraphs) {
  messages.replaceChildren(...paragraphs.map((text) => element('p', text)));
}

function sayError(text) {
  messages.replaceChildren(element('p', text, 'error'));
}

function putWords() {
  document.title = words.title;
  document.querySelector('meta[name="description"]').content = words.description;
  for (const node of document.querySelectorAll('[data-word]')) {
    node.textContent = words[node.dataset.word];
  }
  const legend = $('legend');
  legend.replaceChildren(...Object.entries(words.legend).flatMap(([kind, text]) => [
    element('span', '', `key ${kind}`), element('span', text, 'key-text')]));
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
  sayError(location.protocol === 'file:' && !document.getElementById('d88cut-worker')
    ? words.fromDisk : words.cannotStart(why));
}

performance.mark('d88cut-loading');
let worker = null;
try {
  worker = startWorker();
} catch (error) {
  worker = null;
  putWords();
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
    say(words.ready);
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
  const why = event.message || words.unknownError;
  if (document.body.dataset.state === 'loading') {
    workerFailed(why);
  } else {
    rejectAll(why);
  }
}

// What d88cut printed, line by line as it printed them, and in plain words
// what the result means.
function showMessages(result) {
  const parts = [];
  if (result.lines.length > 0) {
    parts.push(element('pre', result.lines.join('\n'), 'tool-output'));
  }
  if (!listing) {
    parts.push(element('p', words.notOpened, 'error'));
  } else if (listing.images.length === 0) {
    parts.push(element('p', words.noImage(listing.no_image_text), 'error'));
  } else if (result.files.length === 0) {
    parts.push(element('p', words.nothingCut, 'error'));
  } else if (listing.cuts.some((cut) => cut.stop)) {
    parts.push(element('p', words.someStop));
  }
  if (listing && listing.trailing_text) parts.push(element('p', listing.trailing_text));
  for (const line of result.errors) {
    parts.push(element('p', words.alsoReports(line), 'error'));
  }
  messages.replaceChildren(...parts);
}

function showFiles(files) {
  for (const url of links) URL.revokeObjectURL(url);
  links = [];
  if (files.length === 0) {
    fileList.replaceChildren(element('li', words.noFiles, 'quiet'));
    return;
  }
  // In the order of d88cut's cut table, as the listing has it.
  const order = (name) => cuts.findIndex((entry) => entry.name === name);
  const sorted = [...files].sort((a, b) => order(a.name) - order(b.name));
  fileList.replaceChildren(...sorted.map((file) => {
    const cut = cuts[order(file.name)];
    const url = URL.createObjectURL(new Blob([file.bytes]));
    links.push(url);
    const link = element('a', cut ? cut.file_text : file.name);
    link.href = url;
    link.download = file.name;
    const show = element('button', words.showBytes, 'show-bytes');
    show.type = 'button';
    show.dataset.file = file.name;
    show.setAttribute('aria-label', words.showBytesOf(file.name));
    show.addEventListener('click', () => showFileBytes(file.name, link.textContent));
    const item = element('li');
    item.append(link, ' ', show);
    return item;
  }));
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

async function showFileBytes(name, caption) {
  viewerCaption.textContent = words.viewerBusy;
  try {
    const answer = await ask({ type: 'file', name });
    showBytes(caption, answer.rows);
  } catch (error) {
    showViewerError(words.failed(error.message));
  }
}

function trackDump(index) {
  if (!dumps.has(index)) {
    dumps.set(index, ask({ type: 'track', image: listing.images[0].index, track: index })
      .then((answer) => answer.dump));
  }
  return dumps.get(index);
}

// Record `record` (from 0, in stored order) of track `index`.
async function showSector(index, record) {
  viewerCaption.textContent = words.viewerBusy;
  try {
    const dump = await trackDump(index);
    if (dump.problem) {
      showViewerError(dump.problem.join(' '));
    } else if (!dump.records[record]) {
      showViewerError(words.notFound);
    } else {
      showBytes(dump.records[record].line, dump.records[record].rows);
    }
  } catch (error) {
    dumps.delete(index);
    showViewerError(words.failed(error.message));
  }
}

const idText = (id) => `C${id[0]} H${id[1]} R${id[2]} N${id[3]}`;
const sameId = (a, b) => a.every((value, at) => value === b[at]);

// What the map and the details say of track `index`.
function trackFacts(index, tracks, cuts) {
  const track = tracks.get(index);
  const present = Boolean(track && track.records.length > 0);
  const lines = [];
  if (track) {
    lines.push(track.sectors_text);
    if (track.groups.length > 0) lines.push(track.groups.join(', '));
    for (const note of track.notes) lines.push(words.note(note.text));
  }
  const marked = Boolean(track && track.records.some((record) => record.marked));
  if (marked) lines.push(words.hasMarked);
  const inCuts = cuts.filter((cut) => cut.tracks.includes(index));
  for (const cut of inCuts) lines.push(words.partOf(cut.name));
  const stops = cuts.filter((cut) => cut.stop && cut.stop.track === index);
  for (const cut of stops) lines.push(words.stopsHere(cut.name, cut.stop.text));
  return {
    track,
    present,
    heading: track ? track.label : words.absentTrack(index),
    lines,
    marked,
    cuts: inCuts.map((cut) => cut.name),
    stops: stops.length > 0,
  };
}

function showDetails(index, facts) {
  const parts = [element('h3', facts.heading)];
  if (facts.track && !facts.track.unformatted && facts.track.records.length > 0) {
    const sectors = element('div', undefined, 'sectors');
    sectors.setAttribute('role', 'group');
    sectors.setAttribute('aria-label', words.sectorsLabel);
    facts.track.records.forEach((record, at) => {
      const button = element('button', words.sector(idText(facts.track.ids[at]), record),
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

// The map as the listing lays it out: its rows, each a head over a run of
// cylinders, one cell per track index.
function showMap(image, cuts) {
  const tracks = new Map((image.readable ? image.tracks : []).map((track) => [track.track, track]));
  $('map-heading').textContent = words.mapHeading(image.index);
  map.setAttribute('aria-label', words.mapLabel(image.index));
  const rows = listing.map.rows.map((row, rowAt) => {
    const line = element('div', undefined, 'map-row');
    line.setAttribute('role', 'row');
    line.setAttribute('aria-label', row.label);
    line.dataset.head = String(row.head);
    line.title = row.label;
    line.append(...row.tracks.map((index, column) => {
      const facts = trackFacts(index, tracks, cuts);
      const cell = element('div', '', 'track');
      cell.setAttribute('role', 'gridcell');
      cell.dataset.track = String(index);
      cell.dataset.row = String(rowAt);
      cell.dataset.column = String(column);
      cell.classList.add(facts.present ? 'present' : 'absent');
      if (facts.track && facts.track.notes.length > 0) cell.classList.add('odd');
      if (facts.marked) cell.classList.add('marked');
      if (facts.cuts.length > 0) {
        cell.classList.add('cut');
        cell.dataset.cuts = facts.cuts.join(' ');
      }
      if (facts.stops) cell.classList.add('stop');
      // Said once, when the cell gets the focus; the details, which say
      // the same at more length, are not a live region.
      cell.setAttribute('aria-label', [facts.heading, ...facts.lines].join('. '));
      cell.title = [facts.heading, ...facts.lines].join('\n');
      cell.tabIndex = -1;
      cell.addEventListener('focus', () => showDetails(index, facts));
      cell.addEventListener('click', () => focusCell(cell));
      return cell;
    }));
    return line;
  });
  map.replaceChildren(...rows);
  const first = map.querySelector('[role="gridcell"]');
  if (first) first.tabIndex = 0;
  details.replaceChildren(element('p', words.detailsHint, 'quiet'));
  delete details.dataset.track;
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

function showCuts(cuts, image) {
  cutsPanel.replaceChildren(element('h3', words.cutsHeading(image.index)),
    ...cuts.map((cut) => {
      const block = element('div', undefined, cut.stop ? 'cut stopped' : 'cut whole');
      block.dataset.cut = cut.name;
      block.append(element('p', cut.summary, 'summary'));
      if (cut.marked.length > 0) {
        block.classList.add('has-marked');
        const list = element('ul', undefined, 'marked');
        list.setAttribute('aria-label', words.markedSectors);
        for (const sector of cut.marked) {
          const button = element('button', sector.text, 'marked-sector');
          button.type = 'button';
          button.dataset.track = String(sector.track);
          button.addEventListener('click', () => {
            const track = image.tracks.find((entry) => entry.track === sector.track);
            const at = track ? track.ids.findIndex((id) => sameId(id, sector.id)) : -1;
            showSector(sector.track, at);
          });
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
  for (const image of images) {
    const item = element('li');
    item.dataset.image = String(image.index);
    item.append(element('p', image.line, 'image-line'));
    if (image.readable) {
      const facts = element('dl');
      const add = (term, ...values) => {
        facts.append(element('dt', term), ...values.map((value) => element('dd', value)));
      };
      add(words.writeProtection, image.write_protect_text);
      add(words.tracks, image.summary);
      if (image.notes.length > 0) add(words.notes, ...image.notes.map((note) => note.text));
      item.append(facts);
    }
    list.append(item);
  }
  const parts = [element('h3', words.imagesHeading)];
  if (images.length > 1) parts.push(element('p', words.imagesIntro));
  imagesPanel.replaceChildren(...parts, list);
}

function clearViewer() {
  viewerCaption.textContent = words.viewerHint;
  viewerCaption.className = 'quiet';
  sectorBytes.textContent = '';
  sectorBytes.hidden = true;
}

// First what d88cut printed and wrote, with what d88ls says of each file;
// the disk follows when the whole listing is made.
function showCut(result) {
  cuts = result.cuts ? JSON.parse(result.cuts).cuts : [];
  listing = null;
  dumps = new Map();
  const parts = [];
  if (result.lines.length > 0) {
    parts.push(element('pre', result.lines.join('\n'), 'tool-output'));
  }
  parts.push(element('p', words.reading, 'quiet'));
  messages.replaceChildren(...parts);
  showFiles(result.files);
  clearViewer();
  disk.hidden = true;
  performance.measure('d88cut-links', 'd88cut-chosen');
}

function show(result, listingText) {
  listing = listingText ? JSON.parse(listingText) : null;
  showMessages(result);
  if (listing && listing.images.length > 0) {
    const first = listing.images[0];
    showCuts(listing.cuts, first);
    showImages(listing.images);
    showMap(first, listing.cuts);
    disk.hidden = false;
  } else {
    disk.hidden = true;
  }
  setState('done');
  performance.measure('d88cut-answer', 'd88cut-chosen');
}

async function start(file) {
  const state = document.body.dataset.state;
  if (!file || state === 'loading' || state === 'failed' || state === 'working') return;
  performance.clearMarks('d88cut-chosen');
  performance.clearMeasures('d88cut-links');
  performance.clearMeasures('d88cut-answer');
  performance.mark('d88cut-chosen');
  setState('working');
  say(words.cutting(file.name));
  let data;
  try {
    data = await file.arrayBuffer();
  } catch (error) {
    setState('error');
    sayError(words.cannotRead(file.name, error.message || error.name));
    return;
  }
  try {
    const result = await ask({ type: 'cut', name: file.name, bytes: data }, [data]);
    showCut(result);
    show(result, (await ask({ type: 'listing' })).listing);
  } catch (error) {
    setState('error');
    disk.hidden = true;
    sayError(words.failed(error.message || words.unknownError));
  }
}

if (worker) {
  putWords();
  worker.addEventListener('message', onWorkerMessage);
  worker.addEventListener('error', onWorkerError);
}

input.addEventListener('change', () => start(input.files[0]));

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
