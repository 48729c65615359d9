// The page's way into the project's own C++, compiled to WebAssembly:
// d88cut's own cut step, d88put's plan and words, d88ls's facts as JSON,
// d88ls --dump's rows of bytes, and the files of the disk's own file
// system. The image the page was given is held here, in memory, and read
// from there; the files d88cut writes and the edited files d88put reads
// are in Emscripten's in-memory file system (MEMFS), in the current
// folder. The page only presents what these compute. `language` is the
// page's, "en" or "ja": the listing's words are in it (d88ls's own JSON
// stays English), and disk names that are Shift-JIS text are shown as
// text.
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cut_file.h"
#include "cut_table.h"
#include "d88_filesystem.h"
#include "d88_text.h"
#include "d88reader/d88_reader.h"
#include "dump_words.h"
#include "json_listing.h"
#include "json_writer.h"
#include "listing_facts.h"
#include "page_archive.h"
#include "put_plan.h"
#include "put_words.h"
#include "text_format.h"
#include "track_dump.h"
#include "translator.h"
#include "words.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

namespace {

// Each entry point's answer lives here until the next call.
std::string answer;
// One reader for every call (it holds a 64 KiB window, too much for the
// stack); each call opens the image and closes it again.
D88Reader reader;
// The image file's bytes, as the page handed them over (D88ImageBuffer).
std::vector<uint8_t> image;

bool OpenImage() { return reader.OpenMemory(image.data(), image.size()); }

// The bytes of the disk's own files D88DiskFilesJson read last, one after
// another.
std::vector<uint8_t> diskFileBytes;

// The bytes of the file at `path`, all of them; false when it cannot be
// read, with errno saying why.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  errno = 0;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return false;
  }
  uint8_t block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    bytes.insert(bytes.end(), block, block + got);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  errno = failed && error == 0 ? EIO : error;
  return !failed;
}

// errno in words, never "Success".
const char* ErrorText(int error) {
  return std::strerror(error != 0 ? error : EIO);
}

// A refusal as d88put says it, on standard error; the exit code with it.
int PutFails(const std::string& message) {
  std::fprintf(stderr, "d88put: %s\n", message.c_str());
  return 1;
}

const char* Answer(const JsonWriter& json) {
  answer = json.Text();
  return answer.c_str();
}

// {"key": [the strings]}.
const char* StringsAnswer(const char* key,
                          const std::vector<std::string>& strings) {
  JsonWriter json;
  json.BeginObject();
  json.Key(key).BeginArray();
  for (const std::string& text : strings) {
    json.String(text);
  }
  json.EndArray();
  json.EndObject();
  return Answer(json);
}

}  // namespace

extern "C" {

// Room for an image file of `size` bytes, which the page fills at the
// address returned before the calls below read it; it replaces the image
// before. Null for a negative size, or an empty image.
EMSCRIPTEN_KEEPALIVE uint8_t* D88ImageBuffer(int32_t size) {
  image.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
  return image.data();
}

// What the file in the image buffer, named `name`, is, in `language`: a
// D88 image, an archive with the files in it that may be images, or
// something else, said in one line (see OpenFileJson). Valid until the
// next call.
EMSCRIPTEN_KEEPALIVE const char* D88OpenFileJson(const char* name,
                                                 const char* language) {
  answer = OpenFileJson(image, name, Words::ForLanguage(language));
  return answer.c_str();
}

// Whether the image buffer, holding the first bytes of entry `index` of
// the archive D88OpenFileJson opened last, could start a D88 image: 1 or 0.
EMSCRIPTEN_KEEPALIVE int D88EntryMayBeImage(int32_t index) {
  return EntryMayBeImage(index, image) ? 1 : 0;
}

// Whether the image buffer, holding entry `index` unpacked, is that entry
// whole and a D88 image, in `language`: {"ok": true} or {"line": why not}.
// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88UnpackedEntryJson(int32_t index,
                                                      const char* language) {
  answer = UnpackedEntryJson(index, image, Words::ForLanguage(language));
  return answer.c_str();
}

// Cuts the image into the current folder as `d88cut` does, with d88cut's
// own cut step: its lines go to standard output (the page's print), its
// files into the folder. Returns d88cut's exit code.
EMSCRIPTEN_KEEPALIVE int D88CutRun() {
  if (!OpenImage()) {
    std::fprintf(stderr, "%s", kOpenFailedMessage);
    return 1;
  }
  const bool written = RunCutStep(reader);
  reader.Open(nullptr);
  return written ? 0 : 1;
}

// Puts the edited PROG, PROG2 and MUSIC of the current folder (those that
// are there) back into the image, as `d88put [--force] -o output -- name`
// does on a copy of it named `name`, in `language`: the same plan, the same
// lines on standard output and the same refusal on standard error. The new
// image goes to `output`. Returns d88put's exit code.
EMSCRIPTEN_KEEPALIVE int D88PutRun(const char* name, const char* output,
                                   int32_t force, const char* language) {
  const Words words = Words::ForLanguage(language);
  std::vector<PutFile> files;
  for (const CutEntry& cut : kCutTable) {
    PutFile file;
    file.name = cut.name;
    if (!ReadWholeFile(cut.name, file.bytes)) {
      if (errno == ENOENT) {
        continue;
      }
      return PutFails(
          Format(words.Tr("cannot read %s: %s"), cut.name, ErrorText(errno)));
    }
    files.push_back(std::move(file));
  }
  if (!OpenImage()) {
    return PutFails(
        Format(words.Tr("cannot open %s: %s"), name, ErrorText(EIO)));
  }
  const PutPlan plan = PlanPut(reader, image, files, force != 0);
  if (plan.Refused()) {
    const std::string text = RefusalText(words, plan.problem, name, reader);
    reader.Open(nullptr);
    return PutFails(text);
  }
  reader.Open(nullptr);
  for (const PutSummary& file : plan.files) {
    std::printf("%s\n",
                Format(words.Tr("putting ... %s"), file.name.c_str()).c_str());
  }
  std::fflush(stdout);
  std::vector<uint8_t> bytes = image;
  ApplyPut(plan, bytes);
  // The file is in memory: nothing can interrupt its writing half way.
  std::FILE* file = std::fopen(output, "wb");
  bool written = file != nullptr;
  int error = errno;
  if (file != nullptr) {
    errno = 0;
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    error = errno;
    errno = 0;
    written = std::fclose(file) == 0 && written;
    error = error != 0 ? error : errno;
  }
  if (!written) {
    return PutFails(
        Format(words.Tr("cannot write %s: %s"), output, ErrorText(error)));
  }
  return 0;
}

// What `d88ls --json` prints of the image, in `language`, without the line
// end; empty when it cannot be opened. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88ListJson(const char* language) {
  answer.clear();
  if (OpenImage()) {
    answer = ToJson(GatherFacts(reader), Words::ForLanguage(language));
    reader.Open(nullptr);
  }
  return answer.c_str();
}

// The files of image `imageIndex`'s own file system that can be read
// whole, read as d88get reads them:
//   {"files": [{"index" (in the listing's "files"), "save_name",
//               "offset", "size"}, ...]}
// in directory order, their bytes at `offset` in D88DiskFilesBuffer().
// Folders and damaged files are left out; no files when the image cannot
// be opened or has no file system. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88DiskFilesJson(int32_t imageIndex) {
  diskFileBytes.clear();
  JsonWriter json;
  json.BeginObject();
  json.Key("files").BeginArray();
  if (OpenImage() && reader.SelectImage(imageIndex)) {
    DiskFileSystem disk(reader);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < disk.Files().size(); ++i) {
      const DiskFile& file = disk.Files()[i];
      if (file.isFolder || file.damage.Damaged() ||
          disk.ReadFile(i, bytes).Damaged()) {
        continue;
      }
      json.BeginObject();
      json.Key("index").Int(static_cast<int64_t>(i));
      // Its own name without the folders it is in, made safe to save.
      json.Key("save_name").String(SaveName(file.baseName));
      json.Key("offset").Int(static_cast<int64_t>(diskFileBytes.size()));
      json.Key("size").Int(static_cast<int64_t>(bytes.size()));
      json.EndObject();
      diskFileBytes.insert(diskFileBytes.end(), bytes.begin(), bytes.end());
    }
  }
  reader.Open(nullptr);
  json.EndArray();
  json.EndObject();
  return Answer(json);
}

// Where the bytes D88DiskFilesJson read are; valid until the next call
// of it.
EMSCRIPTEN_KEEPALIVE const uint8_t* D88DiskFilesBuffer() {
  return diskFileBytes.data();
}

// What D88ListJson says of d88cut's cuts alone, {"cuts": [...]}: quick to
// make, for the page to show the files before the whole listing. Empty
// when the image cannot be opened. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88CutsJson(const char* language) {
  answer.clear();
  if (OpenImage()) {
    answer = CutsJson(GatherCuts(reader), Words::ForLanguage(language));
    reader.Open(nullptr);
  }
  return answer.c_str();
}

// Track `track` of image `imageIndex`, as `d88ls --dump` shows it, in
// `language`:
//   {"records": [{"line": the record's header fields, "rows": its data as
//                 hexdump -C rows, with half-width katakana}, ...]}
// in stored order, or {"problem": [lines]} saying why there is nothing to
// show. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88TrackDumpJson(int32_t imageIndex,
                                                  int32_t track,
                                                  const char* language) {
  if (!OpenImage()) {
    return StringsAnswer("problem", {});
  }
  const Words words = Words::ForLanguage(language);
  const TrackDump dump = DumpTrack(reader, imageIndex, track);
  reader.Open(nullptr);
  if (dump.problem != DumpProblem::kNone) {
    return StringsAnswer("problem", DumpLines(words, dump));
  }
  JsonWriter json;
  json.BeginObject();
  json.Key("records").BeginArray();
  for (size_t i = 0; i < dump.track.records.size(); ++i) {
    json.BeginObject();
    json.Key("line").String(RecordLine(words, dump, i));
    json.Key("rows").BeginArray();
    for (const std::string& row : HexRows(
             dump.data[i].data(), dump.data[i].size(), TextColumn::kKatakana)) {
      json.String(row);
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return Answer(json);
}

// The bytes of the file at `path` (a file d88cut wrote) as hexdump -C rows,
// with half-width katakana: {"rows": [...]}, no rows when it cannot be read.
// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88FileDumpJson(const char* path) {
  std::vector<uint8_t> bytes;
  ReadWholeFile(path, bytes);
  return StringsAnswer(
      "rows", HexRows(bytes.data(), bytes.size(), TextColumn::kKatakana));
}

// The `size` bytes at `bytes`, a disk name, decoded from Shift-JIS as the
// listing decodes names: {"text": "..."}, or {"text": null} where they are
// not text. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88ShiftJisText(const uint8_t* bytes,
                                                 int32_t size) {
  std::string text;
  const std::string_view name(reinterpret_cast<const char*>(bytes),
                              size > 0 ? static_cast<size_t>(size) : 0);
  JsonWriter json;
  json.BeginObject();
  if (DecodeShiftJis(name, text)) {
    json.Key("text").String(text);
  } else {
    json.Key("text").Null();
  }
  json.EndObject();
  return Answer(json);
}

}  // extern "C"
