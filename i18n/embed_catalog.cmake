# Writes the catalog JSON (po2json's raw output) as a C++ string constant.
#
#   cmake -DJSON=ja.json -DOUT=ja_catalog.cpp -P embed_catalog.cmake
file(READ "${JSON}" catalog)
string(FIND "${catalog}" ")d88po\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${JSON} holds the raw string's closing delimiter")
endif()
file(WRITE "${OUT}"
  "// Generated from po/ja.po at build time; do not edit.\n"
  "extern const char kJapaneseCatalog[];\n"
  "const char kJapaneseCatalog[] = R\"d88po(${catalog})d88po\";\n")
