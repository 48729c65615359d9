// Every word the page shows, in one place: the page's own texts, and the
// frames it puts around what the C++ says. Counts, names, reasons and notes
// come from the C++ in words (the listing's JSON and d88ls's dump), so no
// plural is made here; a word that takes a value is a function of it.
// eslint-disable-next-line no-unused-vars
const pageWords = {
  title: 'd88cut in the browser',
  description: 'Cut the files d88cut knows out of a D88 floppy disk image, ' +
    'in the browser, and see what is on the disk; nothing is uploaded.',
  heading: 'd88cut',
  intro: 'Cuts the files d88cut knows out of the first disk image in a D88 ' +
    'floppy disk image file, and shows what is on the disk. Everything ' +
    'happens in this browser tab: the image is not uploaded anywhere.',

  chooseHeading: '1. Choose an image',
  chooseLabel: 'D88 image file',
  dropHint: 'Or drop the file anywhere on this page.',
  dropZone: 'Drop the image to cut it',
  messagesHeading: '2. What d88cut says',
  filesHeading: '3. The files it wrote',
  diskHeading: 'What is on the disk',
  footer: 'd88cut is free software (MIT licence). This page runs the same ' +
    'C++ as the command-line tools, compiled to WebAssembly.',

  loading: 'Loading d88cut…',
  ready: 'Ready: choose a D88 image, or drop one on the page.',
  cutting: (name) => `Cutting ${name}…`,
  reading: 'Reading the disk…',
  cannotRead: (name, why) => `${name} could not be read (${why}). ` +
    'Choose it again, or another copy of it.',
  cannotStart: (why) => `d88cut could not start in this browser: ${why}. ` +
    'Reload the page to try again.',
  fromDisk: 'This page was opened from the disk, where browsers do not run ' +
    'its helper scripts. Open d88cut.html instead, which works from the ' +
    'disk, or put this folder on a web server.',
  failed: (why) => `d88cut stopped with an error: ${why}. Choose the image ` +
    'again, or reload the page.',
  unknownError: 'an unknown error',
  notOpened: 'The file could not be opened.',
  noImage: (text) => `No complete disk image was found: ${text}. Is it a ` +
    'D88 image?',
  nothingCut: 'd88cut found none of its files on the first disk image. The ' +
    'map below shows why.',
  someStop: 'Some of the runs stop early: see below where and why.',
  alsoReports: (line) => `d88cut also reports: ${line}`,

  noFilesYet: 'None yet.',
  noFiles: 'None.',
  showBytes: 'Show bytes',
  showBytesOf: (name) => `Show the bytes of ${name}`,

  cutsHeading: (image) => `What d88cut does with image ${image}`,
  markedSectors: 'Sectors it reads that the drive did not read cleanly, or ' +
    'that are marked deleted:',

  imagesHeading: 'Disk images in this file',
  imagesIntro: 'd88cut cuts from the first; the map shows that one.',
  writeProtection: 'Write protection',
  tracks: 'Tracks',
  notes: 'Notes',

  mapHeading: (image) => `Track map of image ${image}`,
  mapLabel: (image) => `Track map of image ${image}`,
  mapHelp: 'One cell per track index; each row is one head over a run of ' +
    'cylinders. Arrow keys move through the map, Home and End to the ends ' +
    'of a row, Ctrl+Home and Ctrl+End to the first and last track; Enter or ' +
    'Tab goes on to the track\'s sectors.',
  legend: {
    present: 'present',
    absent: 'absent',
    odd: 'odd (see the notes)',
    marked: 'a sector not read cleanly, or deleted',
    cut: 'cut by d88cut',
    stop: 'where a cut stops',
  },
  detailsHint: 'Choose a track in the map to see its sectors.',
  absentTrack: (index) => `track index ${index}: absent`,
  note: (text) => `Note: ${text}`,
  partOf: (name) => `Part of ${name}.`,
  stopsHere: (name, text) => `${name} stops here: ${text}.`,
  hasMarked: 'Has sectors not read cleanly, or deleted.',
  sectorsLabel: 'Sectors, in stored order',
  sector: (id, record) => (record.marked
    ? `${id} (${[record.status !== 'ok' ? record.status_text : '',
      record.deleted ? 'marked deleted' : ''].filter(Boolean).join(', ')})`
    : id),

  viewerHeading: 'Bytes',
  viewerHint: 'Press a sector in a track\'s details, or Show bytes beside a ' +
    'file, to see its bytes here.',
  viewerBusy: 'Reading…',
  notFound: 'That sector is not on the track.',
};
