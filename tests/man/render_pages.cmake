# Formats each manual page as lintian does before a release (man-db with
# groff's warnings on, in a UTF-8 locale that is not Japanese) and fails on
# any warning: a broken request, a character groff cannot set, or a line of
# Japanese it could not break.
#
# cmake -DMAN=... -DPAGES="page;..." -P render_pages.cmake
set(failures "")
foreach(page IN LISTS PAGES)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80
            "${MAN}" --warnings -E UTF-8 -l -Tutf8 -Z "${page}"
    RESULT_VARIABLE code
    OUTPUT_QUIET
    ERROR_VARIABLE warnings)
  if(NOT code EQUAL 0 OR NOT warnings STREQUAL "")
    string(APPEND failures "${page} (exit ${code}):\n${warnings}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "manual pages that do not format cleanly:\n${failures}")
endif()
