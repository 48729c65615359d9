// Runs the project's C++ (d88cut.js and its WebAssembly) away from the page,
// so that the page never freezes. For each image the page sends: the real
// d88cut run in a fresh in-memory folder, with what d88ls says of its cuts;
// then, on request, d88ls's whole listing as JSON, and a track's records
// or a written file as rows of bytes.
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

const imageName = 'image.d88';
let runs = 0;
let folder = null;

ready.then(() => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'failed', error: String(error) }));

// Empties and removes the last run's folder: only one image is kept.
function clearFolder(fs) {
  if (folder === null) return;
  fs.chdir('/');
  for (const name of fs.readdir(folder)) {
    if (name !== '.' && name !== '..') fs.unlink(`${folder}/${name}`);
  }
  fs.rmdir(folder);
  folder = null;
}

function cut(module, data) {
  const fs = module.FS;
  clearFolder(fs);
  runs += 1;
  folder = `/run-${runs}`;
  fs.mkdir(folder);
  fs.chdir(folder);
  fs.writeFile(imageName, new Uint8Array(data.bytes));
  output.lines = [];
  output.errors = [];

  const exitCode = module.ccall('D88CutRun', 'number', ['string'], [imageName]);
  const cuts = module.ccall('D88CutsJson', 'string', ['string'], [imageName]);
  // d88cut writes only what it cuts: every other file in the folder.
  const files = fs.readdir(folder)
    .filter((name) => name !== '.' && name !== '..' && name !== imageName)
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

function listing(module) {
  const json = module.ccall('D88ListJson', 'string', ['string'], [`${folder}/${imageName}`]);
  return { answer: { listing: json }, transfer: [] };
}

function track(module, data) {
  const json = module.ccall('D88TrackDumpJson', 'string', ['string', 'number', 'number'],
    [`${folder}/${imageName}`, data.image, data.track]);
  return { answer: { dump: JSON.parse(json) }, transfer: [] };
}

function file(module, data) {
  const json = module.ccall('D88FileDumpJson', 'string', ['string'],
    [`${folder}/${data.name}`]);
  return { answer: JSON.parse(json), transfer: [] };
}

const handlers = { cut, listing, track, file };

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
