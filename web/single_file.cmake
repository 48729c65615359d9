# Writes the page as one file: index.html with style.css, words.js and
# app.js put inside it, and the worker's code in a script element that the
# page starts as a worker from a blob: URL: the WebAssembly, gzipped, as
# base64 (worker.js unpacks it), d88cut.js and worker.js. Opened from the
# disk, it needs no other file and asks the network for nothing.
#
#   cmake -DSITE=web/site -DWORDS=site/words.js -DMODULE=site/d88cut.js
#         -DWASM=site/d88cut.wasm -DGZIP=gzip -DBASE64=base64
#         -DOUTPUT=d88cut.html -P single_file.cmake
cmake_minimum_required(VERSION 3.25)

foreach(name index.html style.css app.js worker.js)
  file(READ ${SITE}/${name} text_${name})
endforeach()
# words.js is made at build time.
file(READ ${WORDS} text_words.js)
file(READ ${MODULE} module)
execute_process(COMMAND ${GZIP} -9nc ${WASM} OUTPUT_FILE ${OUTPUT}.wasm.gz
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${BASE64} -w0 ${OUTPUT}.wasm.gz
                OUTPUT_VARIABLE wasm COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUTPUT}.wasm.gz)

# Text inside a <script> or <style> element ends at its end tag, and "<!--"
# in a script changes how the browser finds that end: neither may appear.
foreach(name style.css words.js app.js worker.js module)
  if(name STREQUAL "module")
    set(text "${module}")
  else()
    set(text "${text_${name}}")
  endif()
  string(TOLOWER "${text}" lower)
  foreach(forbidden "</script" "</style" "<!--" "<script")
    string(FIND "${lower}" "${forbidden}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${name} holds ${forbidden}: it cannot be put "
                          "inside the page as it is")
    endif()
  endforeach()
endforeach()

set(page "${text_index.html}")
# Each tag that names a file, and what takes its place.
set(style_tag "<link rel=\"stylesheet\" href=\"style.css\">")
set(words_tag "<script src=\"words.js\"></script>")
set(app_tag "<script src=\"app.js\"></script>")
set(style_inline "<style>\n${text_style.css}</style>")
set(words_inline "<script>\n${text_words.js}</script>")
set(app_inline "<script type=\"text/plain\" id=\"d88cut-worker\">\nconst d88cutWasm = '${wasm}';\n${module}\n${text_worker.js}</script>\n  <script>\n${text_app.js}</script>")
foreach(part style words app)
  string(FIND "${page}" "${${part}_tag}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "index.html has no ${${part}_tag}")
  endif()
  string(REPLACE "${${part}_tag}" "${${part}_inline}" page "${page}")
endforeach()
file(WRITE ${OUTPUT} "${page}")
