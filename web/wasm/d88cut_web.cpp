// The page's way into the project's own C++, compiled to WebAssembly: the
// real d88cut and d88put runs, d88ls's facts as JSON, and d88ls --dump's
// rows of bytes, on files in Emscripten's in-memory file system. The page
// only presents what these compute. `language` is the page's, "en" or
// "ja": the listing's words are in it (d88ls's own JSON stays English), and
// disk names that are Shift-JIS text are shown as text.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "d88_text.h"
#include "d88cut.h"
#include "d88put.h"
#include "d88reader/d88_reader.h"
#include "dump_words.h"
#include "json_listing.h"
#include "json_writer.h"
#include "listing_facts.h"
#include "track_dump.h"
#include "translator.h"
#include "words.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

namespace {

// Each entry point's answer lives here until the next call.
std::string answer;
// One reader for every call (it holds a 64 KiB window, too much for the
// stack); each call opens its file and closes it again.
D88Reader listingReader;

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

// Runs `d88cut path` in the current folder: its lines go to standard output
// (the page's print), its files into the folder. Returns its exit code.
EMSCRIPTEN_KEEPALIVE int D88CutRun(const char* path) {
  char program[] = "d88cut";
  std::string argument = path;
  char* argv[] = {program, argument.data(), nullptr};
  return RunD88Cut(2, argv);
}

// Runs `d88put [--force] -o output -- image` in the current folder, in
// `language`: it reads the edited PROG, PROG2 and MUSIC there, its lines go
// to standard output and its refusal to standard error, and it writes the
// new image to `output`. Returns its exit code.
EMSCRIPTEN_KEEPALIVE int D88PutRun(const char* image, const char* output,
                                   int32_t force, const char* language) {
  ChooseLanguage(language);
  char program[] = "d88put";
  char forceOption[] = "--force";
  char outputOption[] = "-o";
  char end[] = "--";
  std::string outputPath = output;
  std::string imagePath = image;
  std::vector<char*> argv = {program};
  if (force != 0) {
    argv.push_back(forceOption);
  }
  argv.insert(argv.end(),
              {outputOption, outputPath.data(), end, imagePath.data()});
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  return RunD88Put(argc, argv.data());
}

// What `d88ls --json path` prints, in `language`, without the line end;
// empty when the file cannot be opened. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88ListJson(const char* path,
                                             const char* language) {
  answer.clear();
  if (listingReader.Open(path)) {
    answer = ToJson(GatherFacts(listingReader), Words::ForLanguage(language));
    listingReader.Open(nullptr);
  }
  return answer.c_str();
}

// What D88ListJson says of d88cut's cuts alone, {"cuts": [...]}: quick to
// make, for the page to show the files before the whole listing. Empty
// when the file cannot be opened. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88CutsJson(const char* path,
                                             const char* language) {
  answer.clear();
  if (listingReader.Open(path)) {
    answer = CutsJson(GatherCuts(listingReader), Words::ForLanguage(language));
    listingReader.Open(nullptr);
  }
  return answer.c_str();
}

// Track `track` of image `image`, as `d88ls --dump` shows it, in
// `language`:
//   {"records": [{"line": the record's header fields, "rows": its data as
//                 hexdump -C rows}, ...]}
// in stored order, or {"problem": [lines]} saying why there is nothing to
// show. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88TrackDumpJson(const char* path,
                                                  int32_t image, int32_t track,
                                                  const char* language) {
  if (!listingReader.Open(path)) {
    return StringsAnswer("problem", {});
  }
  const Words words = Words::ForLanguage(language);
  const TrackDump dump = DumpTrack(listingReader, image, track);
  listingReader.Open(nullptr);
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
    for (const std::string& row :
         HexRows(dump.data[i].data(), dump.data[i].size())) {
      json.String(row);
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return Answer(json);
}

// The bytes of the file at `path` (a file d88cut wrote) as hexdump -C rows:
// {"rows": [...]}, no rows when it cannot be read. Valid until the next
// call.
EMSCRIPTEN_KEEPALIVE const char* D88FileDumpJson(const char* path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    uint8_t block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
      bytes.insert(bytes.end(), block, block + got);
    }
    std::fclose(file);
  }
  return StringsAnswer("rows", HexRows(bytes.data(), bytes.size()));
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
