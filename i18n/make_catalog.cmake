# Turns the catalog JSON (po2json's raw output: each msgid, or context
# "\u0004" msgid, maps to [msgid_plural or null, msgstr, ...]) into a C++
# table, read with CMake's own JSON support. The program then needs no JSON
# reader of its own.
#
#   cmake -DJSON=ja.json -DOUT=ja_catalog.cpp -P make_catalog.cmake

# A C++ string literal for `text`; the <inttypes.h> macros that xgettext
# writes as %<PRId64>, %<PRId32>, %<PRIX32> ... become the macro again.
function(literal text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(ASCII 4 separator)
  string(REPLACE "${separator}" "\\004" text "${text}")
  string(REGEX REPLACE "%<(PRI[A-Za-z0-9]+)>" "%\" \\1 \"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

file(READ "${JSON}" catalog)
string(JSON count LENGTH "${catalog}")
set(entries "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON msgid MEMBER "${catalog}" ${i})
  if(msgid STREQUAL "")
    continue()  # the header
  endif()
  string(JSON plural TYPE "${catalog}" "${msgid}" 0)
  string(JSON msgstr GET "${catalog}" "${msgid}" 1)
  if(msgstr STREQUAL "")
    continue()  # not translated
  endif()
  if(plural STREQUAL "NULL")
    set(is_plural false)
  else()
    set(is_plural true)
  endif()
  literal("${msgid}" key)
  literal("${msgstr}" value)
  string(APPEND entries "    {${key},\n     ${value}, ${is_plural}},\n")
endforeach()

file(WRITE "${OUT}"
  "// Generated from po/ja.po at build time; do not edit.\n"
  "#include <cinttypes>\n"
  "#include <cstddef>\n\n"
  "#include \"catalog_table.h\"\n\n"
  "namespace d88 {\n\n"
  "// clang-format off\n"
  "extern const CatalogEntry kJapaneseCatalog[] = {\n${entries}};\n"
  "extern const size_t kJapaneseCatalogSize =\n"
  "    sizeof kJapaneseCatalog / sizeof kJapaneseCatalog[0];\n"
  "// clang-format on\n\n"
  "}  // namespace d88\n")
