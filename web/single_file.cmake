# Writes the page as one file: index.html with style.css, words.js and
# app.js put inside it, and the worker's code (d88cut.js built with its
# WebAssembly inside, then worker.js) in a script element that the page
# starts as a worker from a blob: URL. Opened from the disk, it needs no
# other file and asks the network for nothing.
#
#   cmake -DSITE=web/site -DMODULE=single/d88cut.js -DOUTPUT=d88cut.html
#         -P single_file.cmake
cmake_minimum_required(VERSION 3.25)

foreach(name index.html style.css words.js app.js worker.js)
  file(READ ${SITE}/${name} text_${name})
endforeach()
file(READ ${MODULE} module)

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
set(app_inline "<script type=\"text/plain\" id=\"d88cut-worker\">\n${module}\n${text_worker.js}</script>\n  <script>\n${text_app.js}</script>")
foreach(part style words app)
  string(FIND "${page}" "${${part}_tag}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "index.html has no ${${part}_tag}")
  endif()
  string(REPLACE "${${part}_tag}" "${${part}_inline}" page "${page}")
endforeach()
file(WRITE ${OUTPUT} "${page}")
