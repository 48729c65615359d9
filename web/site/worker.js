// Runs the project's C++ (d88cut.js and its WebAssembly) away from the page,
// so that the page never freezes. For each image the page sends: the real
// d88cut run in a fresh in-memory folder, with what d88ls says of its cuts;
// then, on request, d88ls's whole listing as JSON, and a track's records
// or a written file as rows of bytes.
//
// A classic worker: served, it loads d88cut.js beside it; in the single
// file, d88cut.js (with its WebAssembly inside) comes before this code.
/* global createD88Cut */
if (typeof createD88Cut === 'undefined') importScripts('d88cut.js');

const output = { lines: [], errors: [] };
const ready = createD88Cut({
  print: (line) => output.lines.push(line),
  printErr: (line) => output.errors.push(line),
});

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
