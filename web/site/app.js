// The page: hands the chosen image to the worker, which runs the project's
// C++ (d88cut, and d88ls's facts as JSON), and presents what comes back.
// Nothing here decides anything about the image: every count, reason and
// note is the C++'s.

const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });

const $ = (id) => document.getElementById(id);
const input = $('image-file');
const messages = $('messages');
const fileList = $('files');
const disk = $('disk');
const cutsPanel = $('cuts');
const map = $('track-map');
const details = $('track-details');
const imagesPanel = $('images');
const dropZone = $('drop-zone');

const kTracks = 164;
const kCylindersPerRow = 41;
let links = [];

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  if (className) node.className = className;
  return node;
}

function setState(state) {
  document.body.dataset.state = state;
}

function bytes(count) {
  return `${count.toLocaleString('en')} byte${count === 1 ? '' : 's'}`;
}

function say(...paragraphs) {
  messages.replaceChildren(...paragraphs.map((text) => element('p', text)));
}

function start(file) {
  if (!file || document.body.dataset.state === 'loading') return;
  setState('working');
  say(`Cutting ${file.name} (${bytes(file.size)})…`);
  file.arrayBuffer().then((data) => {
    worker.postMessage({ name: file.name, bytes: data }, [data]);
  });
}

// What d88cut printed, line by line as it printed them, and in plain words
// what the result means.
function showMessages(result, listing) {
  const parts = [];
  if (result.lines.length > 0) {
    parts.push(element('pre', result.lines.join('\n'), 'tool-output'));
  }
  if (!listing) {
    parts.push(element('p', 'The file could not be opened.', 'error'));
  } else if (listing.images.length === 0) {
    parts.push(element('p', 'No complete disk image was found in this file: ' +
      `${bytes(result.size)} were read, and a D88 disk image starts with a ` +
      '688-byte header. Is it a D88 image?', 'error'));
  } else if (result.files.length === 0) {
    parts.push(element('p', 'd88cut found none of its three files on the ' +
      'first disk image. The map below shows why.', 'error'));
  } else if (result.files.length < 3 || listing.cuts.some((cut) => cut.stop)) {
    parts.push(element('p', 'Some of the runs stop early: see below where and why.'));
  }
  for (const line of result.errors) {
    parts.push(element('p', `d88cut also reports: ${line}`, 'error'));
  }
  messages.replaceChildren(...parts);
}

function showFiles(files) {
  for (const url of links) URL.revokeObjectURL(url);
  links = [];
  if (files.length === 0) {
    fileList.replaceChildren(element('li', 'None.', 'quiet'));
    return;
  }
  fileList.replaceChildren(...files.map((file) => {
    const url = URL.createObjectURL(new Blob([file.bytes]));
    links.push(url);
    const link = element('a', file.name);
    link.href = url;
    link.download = file.name;
    const item = element('li');
    item.append(link, ' ', element('span', `(${bytes(file.bytes.length)})`, 'size'));
    return item;
  }));
}

// The lines that tell about track `index`, from the listing's facts.
function describeTrack(index, track, cuts) {
  const lines = [];
  // Where the map draws it: index 2 × C + H, as on the images d88cut cuts.
  const where = `Track ${index} (cylinder ${index >> 1}, head ${index & 1})`;
  if (!track || track.ids.length === 0) {
    lines.push(`${where}: absent`);
  } else {
    lines.push(`${where}: ${track.ids.length}${track.truncated ? '+' : ''} ` +
      `sector${track.ids.length === 1 ? '' : 's'}`);
    lines.push(track.groups.join(', '));
  }
  if (track) {
    for (const note of track.notes) lines.push(`Note: ${note.text}`);
  }
  for (const cut of cuts) {
    if (cut.tracks.includes(index)) lines.push(`Part of ${cut.name}.`);
    if (cut.stop && cut.stop.track === index) {
      lines.push(`${cut.name} stops here: ${cut.stop.text}.`);
    }
  }
  return lines;
}

function showDetails(lines) {
  details.replaceChildren(element('h3', lines[0]),
    ...lines.slice(1).map((line) => element('p', line)));
}

function focusTrack(index) {
  const cell = map.querySelector(`[data-track="${index}"]`);
  if (!cell) return;
  for (const other of map.querySelectorAll('[tabindex="0"]')) other.tabIndex = -1;
  cell.tabIndex = 0;
  cell.focus();
}

function showMap(image, cuts) {
  const tracks = new Map((image ? image.tracks : []).map((track) => [track.track, track]));
  const cells = [];
  for (let index = 0; index < kTracks; ++index) {
    const track = tracks.get(index);
    const cell = element('button', '', 'track');
    cell.type = 'button';
    cell.dataset.track = String(index);
    const cylinder = index >> 1;
    cell.style.gridColumn = String((cylinder % kCylindersPerRow) + 1);
    // Two grid rows per row of cylinders, and one between them as a gap.
    cell.style.gridRow = String(Math.floor(cylinder / kCylindersPerRow) * 3 + (index & 1) + 1);
    cell.classList.add(track && track.ids.length > 0 ? 'present' : 'absent');
    if (track && track.notes.length > 0) cell.classList.add('odd');
    const cutNames = cuts.filter((cut) => cut.tracks.includes(index)).map((cut) => cut.name);
    if (cutNames.length > 0) {
      cell.classList.add('cut');
      cell.dataset.cuts = cutNames.join(' ');
    }
    if (cuts.some((cut) => cut.stop && cut.stop.track === index)) cell.classList.add('stop');
    const lines = describeTrack(index, track, cuts);
    cell.title = lines.join('\n');
    cell.setAttribute('aria-label', lines.join('. '));
    cell.tabIndex = index === 0 ? 0 : -1;
    cell.addEventListener('focus', () => showDetails(lines));
    cell.addEventListener('click', () => showDetails(lines));
    cells.push(cell);
  }
  map.replaceChildren(...cells);
  details.replaceChildren(element('p', 'Choose a track in the map to see its sectors.', 'quiet'));
}

// Arrow keys move through the map as it is drawn: left and right by
// cylinder, up and down by head, and on to the next row of cylinders.
map.addEventListener('keydown', (event) => {
  const cell = event.target.closest('[data-track]');
  if (!cell) return;
  const index = Number(cell.dataset.track);
  const moves = {
    ArrowRight: index + 2,
    ArrowLeft: index - 2,
    ArrowDown: (index & 1) === 0 ? index + 1 : index - 1 + 2 * kCylindersPerRow,
    ArrowUp: (index & 1) === 1 ? index - 1 : index + 1 - 2 * kCylindersPerRow,
    Home: 0,
    End: kTracks - 1,
  };
  if (!(event.key in moves)) return;
  event.preventDefault();
  const next = moves[event.key];
  if (next >= 0 && next < kTracks) focusTrack(next);
});

function showCuts(cuts) {
  cutsPanel.replaceChildren(element('h3', 'What d88cut does with image 0'),
    ...cuts.map((cut) => {
      const line = element('p', cut.summary, cut.stop ? 'cut stopped' : 'cut whole');
      line.dataset.cut = cut.name;
      return line;
    }));
}

function showImages(images) {
  if (images.length <= 1) {
    imagesPanel.replaceChildren();
    return;
  }
  const list = element('ul');
  for (const image of images) {
    list.append(element('li', image.readable
      ? `Image ${image.index}: "${image.name_text}", media type ${image.media_name}, ` +
        `${bytes(image.disk_size)}, ${image.tracks.filter((track) => track.ids.length > 0).length} tracks present`
      : `Image ${image.index}: cannot be read`));
  }
  imagesPanel.replaceChildren(element('h3', 'Disk images in this file'),
    element('p', `This file holds ${images.length} disk images. d88cut cuts from ` +
      'the first (image 0); the map shows that one.'), list);
}

function show(result) {
  const listing = result.listing ? JSON.parse(result.listing) : null;
  showMessages(result, listing);
  showFiles(result.files);
  if (listing && listing.images.length > 0) {
    const first = listing.images[0];
    showCuts(listing.cuts);
    showMap(first.readable ? first : null, listing.cuts);
    showImages(listing.images);
    disk.hidden = false;
  } else {
    disk.hidden = true;
  }
  setState('done');
}

worker.addEventListener('message', ({ data }) => {
  if (data.type === 'ready') {
    input.disabled = false;
    setState('ready');
    say('Ready: choose a D88 image, or drop one on the page.');
  } else if (data.type === 'failed') {
    setState('failed');
    say(`d88cut could not start in this browser: ${data.error}`);
  } else {
    show(data);
  }
});
worker.addEventListener('error', (event) => {
  setState('failed');
  say(`d88cut could not start in this browser: ${event.message || 'the worker failed to load'}.`);
});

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
