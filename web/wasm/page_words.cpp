#include "page_words.h"

#include "json_writer.h"
#include "translator.h"

namespace d88 {

namespace {

struct PageWord {
  const char* key;
  const char* english;
};

// The keys are the page's: index.html names them in data-word, app.js
// asks for the rest. Counts, names, reasons and notes come from the
// listing in whole sentences, so no text here needs a plural form.
constexpr PageWord kPageWords[] = {
    {"title", N_("d88cut in the browser")},
    {"description",
     N_("Cut the files d88cut knows out of a D88 floppy disk image, see what "
        "is on the disk, and put edited files back, in the browser; nothing "
        "is uploaded.")},
    {"intro",
     N_("Cuts the files d88cut knows out of the first disk image in a D88 "
        "floppy disk image file, shows what is on the disk, and puts edited "
        "files back. Everything happens in this browser tab: the image is not "
        "uploaded anywhere.")},
    // TRANSLATORS: the name of the language you translate into, written in
    // that language; the page's language switch shows it.
    {"languageName", N_("English")},
    {"languageLabel", N_("Language")},

    {"chooseHeading", N_("1. Choose an image")},
    {"chooseLabel", N_("D88 image file")},
    {"dropHint", N_("Or drop the file anywhere on this page.")},
    {"dropZone", N_("Drop the image to cut it")},
    {"messagesHeading", N_("2. What d88cut says")},
    {"filesHeading", N_("3. The files it wrote")},
    {"diskHeading", N_("What is on the disk")},
    {"footer",
     N_("d88cut is free software (MIT licence). This page runs the same C++ "
        "as the command-line tools, compiled to WebAssembly.")},

    {"loading", N_("Loading d88cut…")},
    {"ready", N_("Ready: choose a D88 image, or drop one on the page.")},
    {"cutting", N_("Cutting %s…")},
    // TRANSLATORS: the archive's name.
    {"chooseEntry", N_("%s holds several D88 images. Choose the one to cut:")},
    {"reading", N_("Reading the disk…")},
    // TRANSLATORS: the file's name, and the browser's reason.
    {"cannotRead",
     N_("%s could not be read (%s). Choose it again, or another copy of it.")},
    {"cannotStart",
     N_("d88cut could not start in this browser: %s. Reload the page to try "
        "again.")},
    {"fromDisk",
     N_("This page was opened from the disk, where browsers do not run its "
        "helper scripts. Open d88cut.html instead, which works from the disk, "
        "or put this folder on a web server.")},
    {"failed",
     N_("d88cut stopped with an error: %s. Choose the image again, or reload "
        "the page.")},
    {"unknownError", N_("an unknown error")},
    {"notOpened", N_("The file could not be opened.")},
    // TRANSLATORS: %s says why, in the listing's words.
    {"noImage", N_("No complete disk image was found: %s. Is it a D88 image?")},
    {"nothingCut",
     N_("d88cut found none of its files on the first disk image. The map "
        "below shows why.")},
    {"someStop", N_("Some of the runs stop early: see below where and why.")},
    // TRANSLATORS: %s is a line d88cut wrote to its error output.
    {"alsoReports", N_("d88cut also reports: %s")},

    {"noFilesYet", N_("None yet.")},
    {"noFiles", N_("None.")},
    {"showBytes", N_("Show bytes")},
    {"showBytesOf", N_("Show the bytes of %s")},

    {"putHeading", N_("4. Put edited files back")},
    {"putIntro",
     N_("Changed a file? Choose it here, named as d88cut named it (PROG, PROG2 "
        "or MUSIC), and it goes back into the very sectors it was cut from, as "
        "d88put puts it. You get a new image to download; the image you chose "
        "stays as it is.")},
    {"putLabel", N_("Edited files")},
    {"putForce", N_("Put them even into a write-protected image")},
    {"putBusy", N_("Putting the files back into %s…")},
    {"putReady", N_("The new image, with the files put back:")},
    // TRANSLATORS: %s is the name of a chosen file.
    {"putIgnored",
     N_("%s is ignored: only files named PROG, PROG2 or MUSIC go back.")},
    {"putRefused",
     N_("Nothing was put back. Change the files, or choose others, and try "
        "again.")},
    {"putFailed", N_("The files could not be put back: %s.")},
    // TRANSLATORS: the archive's name, and the name the new image is saved
    // under.
    {"putFromArchive",
     N_("This image came from %s, which the page cannot change: the new "
        "image is a plain D88 file, %s, to put into the archive yourself if "
        "you want it there.")},

    {"cutsHeading", N_("What d88cut does with image %d")},
    {"markedSectors",
     N_("Sectors it reads that the drive did not read cleanly, or that are "
        "marked deleted:")},

    {"imagesHeading", N_("Disk images in this file")},
    {"imagesIntro", N_("d88cut cuts from the first; the map shows that one.")},
    {"writeProtection", N_("Write protection")},
    {"tracks", N_("Tracks")},
    {"notes", N_("Notes")},

    {"diskFilesHeading", N_("Files on the disk")},
    // TRANSLATORS: the image's index, and the listing's line on its file
    // system ("file system: FAT12 (PC-98 2HD), 4 entries", or "no file
    // system recognised").
    {"diskFilesOf", N_("Image %d: %s")},
    {"columnName", N_("Name")},
    {"columnType", N_("Type")},
    {"columnSize", N_("Size")},
    {"columnFile", N_("Save")},
    // TRANSLATORS: %s says why the file cannot be read, in the listing's
    // words.
    {"fileDamaged", N_("Damaged: %s")},
    {"saveFile", N_("Save %s")},

    {"mapHeading", N_("Track map of image %d")},
    {"mapHelp",
     N_("One cell per track index; each row is one head over a run of "
        "cylinders. Arrow keys move through the map, Home and End to the ends "
        "of a row, Ctrl+Home and Ctrl+End to the first and last track; Enter "
        "or Tab goes on to the track's sectors.")},
    {"legendPresent", N_("present")},
    {"legendAbsent", N_("absent")},
    {"legendOdd", N_("odd (see the notes)")},
    {"legendMarked", N_("a sector not read cleanly, or deleted")},
    // TRANSLATORS: %s is the name of a file d88cut writes ("PROG"); the
    // map's key says which outline is that file's.
    {"legendCutInto", N_("cut into %s")},
    {"legendStop", N_("where a cut stops")},
    {"detailsHint", N_("Choose a track in the map to see its sectors.")},
    {"absentTrack", N_("track index %d: absent")},
    // TRANSLATORS: %s is a note of the listing about the track.
    {"note", N_("Note: %s")},
    {"partOf", N_("Part of %s.")},
    // TRANSLATORS: a file's name, and why its cut stops.
    {"stopsHere", N_("%s stops here: %s.")},
    {"hasMarked", N_("Has sectors not read cleanly, or deleted.")},
    {"sectorsLabel", N_("Sectors, in stored order")},
    // TRANSLATORS: a sector's ID ("C10 H0 R3 N1"), and what the drive
    // reported of it ("data CRC error").
    {"sectorMarked", N_("%s (%s)")},
    {"sectorDeleted", N_("%s (marked deleted)")},
    {"sectorMarkedDeleted", N_("%s (%s, marked deleted)")},

    {"viewerHeading", N_("Bytes")},
    {"viewerHint",
     N_("Press a sector in a track's details, or Show bytes beside a file, to "
        "see its bytes here.")},
    {"viewerBusy", N_("Reading…")},
    {"notFound", N_("That sector is not on the track.")},
};

}  // namespace

std::string PageWordsJson(std::string_view code) {
  const Translator translator = Translator::ForLanguage(code);
  // ASCII, with \u escapes: the same text whatever character set a
  // server declares for the script that carries it.
  JsonWriter words;
  words.BeginObject();
  for (const PageWord& word : kPageWords) {
    words.Key(word.key).String(translator.Get(word.english));
  }
  words.EndObject();
  return words.Text();
}

}  // namespace d88
