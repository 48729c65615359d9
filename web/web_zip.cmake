# Packs the page for a release: NAME.zip holding NAME/d88cut.html (the page
# as one file), NAME/site/ (the page for a web server) and
# NAME/LICENSE.txt, made in WORK and copied into RELEASE_DIR.
#
#   cmake -DSITE=... -DPAGE=... -DLICENSE=... -DNAME=... -DWORK=...
#         -DRELEASE_DIR=... -P web_zip.cmake
cmake_minimum_required(VERSION 3.25)

set(top ${WORK}/${NAME})
file(REMOVE_RECURSE ${top} ${WORK}/${NAME}.zip)
file(MAKE_DIRECTORY ${top}/site)
file(GLOB site_files ${SITE}/*)
file(COPY ${site_files} DESTINATION ${top}/site)
file(COPY_FILE ${PAGE} ${top}/d88cut.html)
file(COPY_FILE ${LICENSE} ${top}/LICENSE.txt)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${NAME}.zip --format=zip ${NAME}
  WORKING_DIRECTORY ${WORK}
  COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${RELEASE_DIR})
file(COPY ${WORK}/${NAME}.zip DESTINATION ${RELEASE_DIR})
