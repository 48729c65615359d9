// Runs the project's C++ (d88cut.js and d88cut.wasm) away from the page, so
// that the page never freezes: for each image the page sends, the real
// d88cut run in an in-memory folder, and d88ls's facts as JSON.
import createD88Cut from './d88cut.js';

const output = { lines: [], errors: [] };
const ready = createD88Cut({
  print: (line) => output.lines.push(line),
  printErr: (line) => output.errors.push(line),
});

const folder = '/work';
const cutNames = ['PROG', 'PROG2', 'MUSIC'];
const imageName = 'image.d88';

function exists(fs, path) {
  try {
    fs.stat(path);
    return true;
  } catch {
    return false;
  }
}

ready.then(() => postMessage({ type: 'ready' }),
           (error) => postMessage({ type: 'failed', error: String(error) }));

onmessage = async ({ data }) => {
  const module = await ready;
  const fs = module.FS;
  if (!exists(fs, folder)) fs.mkdir(folder);
  fs.chdir(folder);
  for (const name of [...cutNames, imageName]) {
    if (exists(fs, name)) fs.unlink(name);
  }
  fs.writeFile(imageName, new Uint8Array(data.bytes));
  output.lines = [];
  output.errors = [];

  const exitCode = module.ccall('D88CutRun', 'number', ['string'], [imageName]);
  const listing = module.ccall('D88ListJson', 'string', ['string'], [imageName]);
  const files = cutNames.filter((name) => exists(fs, name))
    .map((name) => ({ name, bytes: fs.readFile(name) }));
  postMessage({
    type: 'result',
    name: data.name,
    size: data.bytes.byteLength,
    exitCode,
    lines: output.lines,
    errors: output.errors,
    listing,
    files,
  }, files.map((file) => file.bytes.buffer));
};
