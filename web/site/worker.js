// Runs the project's C++ (d88cut.js and its WebAssembly) away from the page,
// so that the page never freezes. For each file the page sends: the file
// handed to the C++, which says what it is; an image is kept in the C++'s
// memory and cut by d88cut's own cut step into a fresh in-memory folder,
// with what d88ls says of its cuts. A zip or gzip file is unpacked here
// with the browser's DecompressionStream, where and as far as the C++
// says (its directory, its limits), and the image in it cut the same way;
// anything else comes back as the C++'s lines on why nothing is cut;
// then, on request, d88ls's whole listing as JSON, a track's records or a
// written file as rows of bytes, the files of the disk's own file system, and d88put's plan run with edited files.
// The listing's words, and d88put's, are in the language the request names.
//
// A classic worker: served, it loads d88cut.js beside it, which fetches
// d88cut.wasm; in the single file, the WebAssembly (gzipped, as base64) and
// d88cut.js come before this code.
/* global createD88Cut, d88cutWasm */
if (typeof createD88Cut === 'undefined') importScripts('d88cut.js');

const output = { lines: [], errors: [] };
const options = {
  print: (line) => output.lines.push(line),
  printErr: (line) => output.errors.push(line),
};

// The single file's WebAssembly, unpacked by the browser's own gzip.
async function unpack(base64) {
  const packed = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Response(stream).arrayBuffer();
}

if (typeof d88cutWasm !== 'undefined') {
  options.instantiateWasm = (imports, receive) => {
    unpack(d88cutWasm)
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((made) => receive(made.instance, made.module),
        (error) => postMessage({ type: 'failed', error: String(error) }));
    return {};
  };
}
const ready = createD88Cut(options);

let runs = 0;
let folder = null;

ready.then(() => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'failed', error: String(error) }));

// Empties and removes a folder of files, if it is there.
function removeFolder(fs, path) {
  if (!fs.analyzePath(path).exists) return;
  for (const name of fs.readdir(path)) {
    if (name !== '.' && name !== '..') fs.unlink(`${path}/${name}`);
  }
  fs.rmdir(path);
}

// Removes the last run's folder: only one image is kept.
function clearFolder(fs) {
  if (folder === null) return;
  fs.chdir('/');
  removeFolder(fs, folder);
  folder = null;
}

// Hands `bytes` to the C++ as the image it reads.
function load(module, bytes) {
  const at = module.ccall('D88ImageBuffer', 'number', ['number'], [bytes.length]);
  // Read after the call: growing the memory replaces the view.
  module.HEAPU8.set(bytes, at);
}

// Cuts the image the C++ holds, named `name`, into a fresh folder.
function cut(module, name, language) {
  const fs = module.FS;
  clearFolder(fs);
  runs += 1;
  folder = `/run-${runs}`;
  fs.mkdir(folder);
  fs.chdir(folder);
  output.lines = [];
  output.errors = [];

  const exitCode = module.ccall('D88CutRun', 'number', [], []);
  const cuts = module.ccall('D88CutsJson', 'string', ['string'], [language]);
  // The folder holds only what d88cut cut.
  const files = fs.readdir(folder)
    .filter((entry) => entry !== '.' && entry !== '..')
    .map((entry) => ({ name: entry, bytes: fs.readFile(entry) }));
  return {
    answer: {
      name,
      exitCode,
      lines: output.lines,
      errors: output.errors,
      cuts,
      files,
    },
    transfer: files.map((entry) => entry.bytes.buffer),
  };
}

// Nothing is cut: the C++'s lines say why. No image is kept.
function refuse(module, lines) {
  clearFolder(module.FS);
  return { answer: { refused: lines }, transfer: [] };
}

// The archive opened last: its bytes and its entries as the C++ read them.
let archive = null;

// What entry `entry` of the archive unpacks to with the browser's inflate
// (or as it is, stored): {bytes}, the first `head` bytes when `head` is
// given, or {tooLarge} past the entry's limit, where unpacking stops; a
// damaged stream throws.
async function unpackEntry(entry, head) {
  const packed = archive.bytes.subarray(entry.offset, entry.offset + entry.compressed_size);
  const limit = head || entry.limit;
  if (entry.format === 'stored') return { bytes: packed.subarray(0, Math.min(limit, packed.length)) };
  const reader = new Blob([packed]).stream()
    .pipeThrough(new DecompressionStream(entry.format)).getReader();
  const chunks = [];
  let total = 0;
  for (;;) {
    // eslint-disable-next-line no-await-in-loop
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    total += value.length;
    if (total >= limit && (head || total > limit)) {
      reader.cancel().catch(() => {});
      if (!head) return { tooLarge: true };
      break;
    }
  }
  const bytes = new Uint8Array(Math.min(total, limit));
  let at = 0;
  for (const chunk of chunks) {
    const part = chunk.subarray(0, bytes.length - at);
    bytes.set(part, at);
    at += part.length;
  }
  return { bytes };
}

// Unpacks entry `entry` and cuts it, when the C++ finds it whole and a
// D88 image; `notes` are lines on the archive's other files.
async function cutEntry(module, entry, language, notes) {
  let unpacked;
  try {
    unpacked = await unpackEntry(entry);
  } catch {
    return refuse(module, [...notes, entry.damaged_line]);
  }
  if (unpacked.tooLarge) return refuse(module, [...notes, entry.past_limit_line]);
  load(module, unpacked.bytes);
  const check = JSON.parse(module.ccall('D88UnpackedEntryJson', 'string', ['number', 'string'],
    [entry.index, language]));
  if (!check.ok) return refuse(module, [...notes, check.line]);
  const made = cut(module, entry.name, language);
  made.answer.source = { name: entry.name, saveName: entry.save_name };
  made.answer.notes = notes;
  return made;
}

// The file the page was given: an image is cut; an archive's one image is
// unpacked and cut, or its images are offered to choose from; anything
// else is refused in the C++'s words.
async function open(module, data) {
  archive = null;
  const bytes = new Uint8Array(data.bytes);
  load(module, bytes);
  const opened = JSON.parse(module.ccall('D88OpenFileJson', 'string', ['string', 'string'],
    [data.name, data.language]));
  if (opened.kind === 'image') return cut(module, data.name, data.language);
  if (!opened.entries) return refuse(module, [opened.line]);
  archive = { bytes, entries: opened.entries };
  const notes = [...opened.skipped];
  const images = [];
  for (const entry of opened.entries) {
    if (entry.probe_size === 0) {
      images.push(entry);
      continue;
    }
    try {
      // eslint-disable-next-line no-await-in-loop
      load(module, (await unpackEntry(entry, entry.probe_size)).bytes);
      if (module.ccall('D88EntryMayBeImage', 'number', ['number'], [entry.index])) images.push(entry);
    } catch {
      notes.push(entry.damaged_line);
    }
  }
  if (images.length === 1) return cutEntry(module, images[0], data.language, notes);
  if (images.length === 0) return refuse(module, [...notes, opened.none_line]);
  clearFolder(module.FS);
  return {
    answer: { choices: images.map((entry) => ({ index: entry.index, name: entry.name })), notes },
    transfer: [],
  };
}

// The image the user chose of those the archive opened last offered.
async function entry(module, data) {
  const chosen = archive && archive.entries.find((each) => each.index === data.index);
  if (!chosen) throw new Error(`no entry ${data.index} in the archive`);
  return cutEntry(module, chosen, data.language, []);
}

function cuts(module, data) {
  const json = module.ccall('D88CutsJson', 'string', ['string'], [data.language]);
  return { answer: { cuts: json }, transfer: [] };
}

function listing(module, data) {
  const json = module.ccall('D88ListJson', 'string', ['string'], [data.language]);
  return { answer: { listing: json }, transfer: [] };
}

function track(module, data) {
  const json = module.ccall('D88TrackDumpJson', 'string', ['number', 'number', 'string'],
    [data.image, data.track, data.language]);
  return { answer: { dump: JSON.parse(json) }, transfer: [] };
}

function file(module, data) {
  const json = module.ccall('D88FileDumpJson', 'string', ['string'],
    [`${folder}/${data.name}`]);
  return { answer: JSON.parse(json), transfer: [] };
}

// The files of image `data.image`'s own file system that can be read
// whole: their names to save them under and their bytes, as the C++ read
// them.
function diskFiles(module, data) {
  const listed = JSON.parse(module.ccall('D88DiskFilesJson', 'string', ['number'], [data.image]));
  // Read after the call, which may have grown the memory.
  const at = module.ccall('D88DiskFilesBuffer', 'number', [], []);
  const files = listed.files.map((entry) => ({
    index: entry.index,
    name: entry.save_name,
    bytes: module.HEAPU8.slice(at + entry.offset, at + entry.offset + entry.size),
  }));
  return { answer: { files }, transfer: files.map((entry) => entry.bytes.buffer) };
}

// d88put's plan in a folder of its own that holds the edited files (named
// as d88cut names them), on the image the cut kept; its words name the
// image as the user knows it. The new image goes to another folder.
// Nothing of it is kept: the next put starts again from the cut image.
function put(module, data) {
  const fs = module.FS;
  const edited = `${folder}-put`;
  const written = `${folder}-new`;
  const name = data.name === '' ? 'image.d88' : data.name;
  removeFolder(fs, edited);
  removeFolder(fs, written);
  fs.mkdir(edited);
  fs.mkdir(written);
  try {
    for (const entry of data.files) fs.writeFile(`${edited}/${entry.name}`, new Uint8Array(entry.bytes));
    fs.chdir(edited);
    output.lines = [];
    output.errors = [];
    const exitCode = module.ccall('D88PutRun', 'number', ['string', 'string', 'number', 'string'],
      [name, `${written}/image.d88`, data.force ? 1 : 0, data.language]);
    const image = exitCode === 0 ? fs.readFile(`${written}/image.d88`) : null;
    return {
      answer: { exitCode, lines: output.lines, errors: output.errors, image },
      transfer: image ? [image.buffer] : [],
    };
  } finally {
    fs.chdir(folder);
    removeFolder(fs, edited);
    removeFolder(fs, written);
  }
}

const handlers = {
  open, entry, cuts, listing, track, file, diskFiles, put,
};
// The requests that need no image cut before them.
const opening = new Set(['open', 'entry']);

async function answer(data) {
  try {
    const module = await ready;
    const handler = handlers[data.type];
    if (!handler || (!opening.has(data.type) && folder === null)) {
      throw new Error(`no answer to a request of type ${data.type}`);
    }
    const made = await handler(module, data);
    postMessage({ ...made.answer, id: data.id }, made.transfer);
  } catch (error) {
    postMessage({ id: data.id, error: String(error && error.message ? error.message : error) });
  }
}

// One request at a time, in the order sent: unpacking an archive waits
// for the browser, and the next request must not find the C++ half way.
let queue = Promise.resolve();
onmessage = ({ data }) => {
  queue = queue.then(() => answer(data));
};
