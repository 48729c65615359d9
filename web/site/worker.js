// Runs the project's C++ (d88cut.js and its WebAssembly) away from the page,
// so that the page never freezes. For each image the page sends: the image
// handed to the C++, which keeps it in its memory, and d88cut's own cut
// step run into a fresh in-memory folder, with what d88ls says of its cuts;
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

function cut(module, data) {
  const fs = module.FS;
  clearFolder(fs);
  runs += 1;
  folder = `/run-${runs}`;
  fs.mkdir(folder);
  fs.chdir(folder);
  const bytes = new Uint8Array(data.bytes);
  const at = module.ccall('D88ImageBuffer', 'number', ['number'], [bytes.length]);
  // Read after the call: growing the memory replaces the view.
  module.HEAPU8.set(bytes, at);
  output.lines = [];
  output.errors = [];

  const exitCode = module.ccall('D88CutRun', 'number', [], []);
  const cuts = module.ccall('D88CutsJson', 'string', ['string'], [data.language]);
  // The folder holds only what d88cut cut.
  const files = fs.readdir(folder)
    .filter((name) => name !== '.' && name !== '..')
    .map((name) => ({ name, bytes: fs.readFile(name) }));
  return {
    answer: {
      name: data.name,
      exitCode,
      lines: output.lines,
      errors: output.errors,
      cuts,
      files,
    },
    transfer: files.map((file) => file.bytes.buffer),
  };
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
  cut, cuts, listing, track, file, diskFiles, put,
};

onmessage = async ({ data }) => {
  try {
    const module = await ready;
    const handler = handlers[data.type];
    if (!handler || (data.type !== 'cut' && folder === null)) {
      throw new Error(`no answer to a request of type ${data.type}`);
    }
    const { answer, transfer } = handler(module, data);
    postMessage({ ...answer, id: data.id }, transfer);
  } catch (error) {
    postMessage({ id: data.id, error: String(error && error.message ? error.message : error) });
  }
};
