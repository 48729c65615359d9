// The page's way into the project's own C++, compiled to WebAssembly: the
// real d88cut run, and d88ls's facts as JSON, on a file in Emscripten's
// in-memory file system. The page only presents what these compute.
#include <emscripten/emscripten.h>

#include <string>

#include "d88_reader.h"
#include "d88cut.h"
#include "json_listing.h"
#include "listing_facts.h"
#include "words.h"

extern "C" {

// Runs `d88cut path` in the current folder: its lines go to standard output
// (the page's print), its files into the folder. Returns its exit code.
EMSCRIPTEN_KEEPALIVE int D88CutRun(const char* path) {
  char program[] = "d88cut";
  std::string argument = path;
  char* argv[] = {program, argument.data(), nullptr};
  return RunD88Cut(2, argv);
}

// What `d88ls --json path` prints, without the line end; empty when the
// file cannot be opened. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* D88ListJson(const char* path) {
  static D88Reader reader;
  static std::string json;
  json.clear();
  if (reader.Open(path)) {
    json = ToJson(GatherFacts(reader), Words::English());
    reader.Open(nullptr);
  }
  return json.c_str();
}

}  // extern "C"
