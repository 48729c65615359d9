# Packs the page for a release: NAME.zip holding NAME/d88cut.html (the page
# as one file), NAME/site/ (the page for a web server), NAME/LICENSE.txt
# and the read-me in English and Japanese (README.txt, README.ja.txt, from
# README_DIR's templates, with VERSION), made in WORK and copied into
# RELEASE_DIR.
#
#   cmake -DSITE=... -DPAGE=... -DLICENSE=... -DREADME_DIR=... -DVERSION=...
#         -DNAME=... -DWORK=... -DRELEASE_DIR=... -P web_zip.cmake
cmake_minimum_required(VERSION 3.25)

set(top ${WORK}/${NAME})
file(REMOVE_RECURSE ${top} ${WORK}/${NAME}.zip)
file(MAKE_DIRECTORY ${top}/site)
file(GLOB site_files ${SITE}/*)
file(COPY ${site_files} DESTINATION ${top}/site)
file(COPY_FILE ${PAGE} ${top}/d88cut.html)
file(COPY_FILE ${LICENSE} ${top}/LICENSE.txt)
# Text for any editor, Notepad too: CR LF line ends; the English read-me is
# ASCII, the Japanese one UTF-8 with the byte order mark its template starts
# with, by which Notepad knows the encoding whatever the code page.
configure_file(${README_DIR}/README.txt.in ${top}/README.txt @ONLY
               NEWLINE_STYLE WIN32)
configure_file(${README_DIR}/README.ja.txt.in ${top}/README.ja.txt @ONLY
               NEWLINE_STYLE WIN32)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${NAME}.zip --format=zip ${NAME}
  WORKING_DIRECTORY ${WORK}
  COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${RELEASE_DIR})
file(COPY ${WORK}/${NAME}.zip DESTINATION ${RELEASE_DIR})
