// Writes JSON as it goes, into one string: compact, with every character
// past ASCII as a \u escape, so the document is ASCII whatever the text.
// Building a document tree first cost the page most of its time on a
// high-density disk's thousand records; this writes each value once.
#ifndef D88CUT_JSON_JSON_WRITER_H_
#define D88CUT_JSON_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace d88 {

class JsonWriter {
 public:
  // Objects and arrays: each Begin has its End.
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The next value's name, inside an object.
  JsonWriter& Key(std::string_view name);

  // UTF-8 text; a byte that is not part of well-formed UTF-8 is written as
  // U+FFFD.
  void String(std::string_view utf8);
  void Int(int64_t value);
  void Bool(bool value);
  void Null();

  // The document written so far.
  const std::string& Text() const { return out; }

 private:
  // A comma before every value but the first of its array or object, and
  // none after a name.
  void BeforeValue();
  // `utf8` in quotes, escaped.
  void Quoted(std::string_view utf8);

  std::string out;
  // For each open array or object: whether it has a value yet.
  std::vector<bool> filled;
  bool afterKey = false;
};

}  // namespace d88

#endif  // D88CUT_JSON_JSON_WRITER_H_
