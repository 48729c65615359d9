// The listing's JSON writer against a JSON library's own writing: the same
// text for the same values, escapes and all, so that any JSON reader reads
// back exactly what was written.
#include "json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace d88 {

namespace {

using Json = nlohmann::ordered_json;

std::string LibraryDump(const Json& json) {
  return json.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// The last two cases hold bytes that are not valid UTF-8, which the replace handler turns into
// U+FFFD rather than rejecting.
TEST(JsonWriterTest, StringsAreEscapedAsAJsonLibraryEscapesThem) {
  const std::string cases[] = {
      "",
      "plain ASCII ~",
      "quote \" backslash \\ slash /",
      std::string("controls \b\f\n\r\t \x01 \x1F \x7F end"),
      std::string("a NUL \0 inside", 14),
      "\xE3\x82\xB5\xE3\x83\xB3\xE3\x83\x97\xE3\x83\xAB (kana)",
      "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xBE (2, 3 and 4 bytes)",
      "\xFF stray \x80 bytes \xC3",
      "\xED\xA0\x80 a surrogate, \xC0\xAF overlong",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    JsonWriter writer;
    writer.String(text);
    // LibraryDump takes the std::string through Json's implicit conversion, so the library writes
    // it as a JSON string value.
    EXPECT_EQ(writer.Text(), LibraryDump(text));
  }
}

TEST(JsonWriterTest, DocumentsNestAsTheLibraryWritesThem) {
  JsonWriter writer;
  writer.BeginObject();
  writer.Key("images").BeginArray();
  writer.BeginObject();
  writer.Key("index").Int(0);
  writer.Key("ok").Bool(true);
  writer.Key("none").Null();
  writer.Key("ids").BeginArray();
  writer.BeginArray();
  writer.Int(-1);
  writer.Int(INT64_MAX);
  writer.EndArray();
  writer.BeginArray();
  writer.EndArray();
  writer.EndArray();
  writer.EndObject();
  writer.EndArray();
  writer.Key("empty").BeginObject();
  writer.EndObject();
  writer.Key("last").String("x");
  writer.EndObject();
  // ordered_json keeps keys in insertion order, the same order the writer emitted them. The extra
  // brace pair around images' value makes an array holding one object, and Json::array() and
  // Json::object() spell out the empty values that bare braces could not give as an array.
  const Json expected = {{"images",
                          {{{"index", 0},
                            {"ok", true},
                            {"none", nullptr},
                            {"ids", {{-1, INT64_MAX}, Json::array()}}}}},
                         {"empty", Json::object()},
                         {"last", "x"}};
  EXPECT_EQ(writer.Text(), LibraryDump(expected));
}

}  // namespace

}  // namespace d88
