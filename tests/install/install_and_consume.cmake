# Installs the build in BUILD_DIR into a fresh prefix under WORK_DIR, checks
# the installed layout, builds both consumers against it (consume.cmake),
# and builds the reader as a subproject of another (subproject/).
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -DSAMPLE_TOOL=...
#       -DLIBDIR=... -DSHARED=ON|OFF -DCXX=... -DCXX_FLAGS=...
#       -DLINKER_FLAGS=... -P install_and_consume.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(PREFIX "${WORK_DIR}/prefix")
set(CONSUMER_DIR "${SOURCE_DIR}/tests/install/consumer")
set(SAMPLE "${WORK_DIR}/sample.d88")
include("${CMAKE_CURRENT_LIST_DIR}/consume.cmake")

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")
if(SHARED)
  set(library "${LIBDIR}/libd88reader.so.0.4")
else()
  set(library "${LIBDIR}/libd88reader.a")
endif()
foreach(path bin/d88cut bin/d88ls bin/d88put bin/d88get
             share/man/man1/d88cut.1.gz share/man/man1/d88ls.1.gz
             share/man/man1/d88put.1.gz share/man/man1/d88get.1.gz
             share/man/ja/man1/d88cut.1.gz share/man/ja/man1/d88ls.1.gz
             share/man/ja/man1/d88put.1.gz share/man/ja/man1/d88get.1.gz
             share/doc/d88cut/copyright
             include/d88reader/d88_reader.h include/d88reader/d88_format.h
             include/d88reader/d88reader_export.h ${library}
             ${LIBDIR}/cmake/D88Reader/D88ReaderConfig.cmake
             ${LIBDIR}/cmake/D88Reader/D88ReaderConfigVersion.cmake
             ${LIBDIR}/pkgconfig/d88reader.pc)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

run("${SAMPLE_TOOL}" "${SAMPLE}")
# The consumers must work from wherever the install is: move it first.
file(RENAME "${PREFIX}" "${WORK_DIR}/moved")
set(PREFIX "${WORK_DIR}/moved")
consume()

run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/subproject"
    -B "${WORK_DIR}/subproject" "-DD88CUT_SOURCE_DIR=${SOURCE_DIR}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/subproject")
expect_output("${WORK_DIR}/subproject/consumer")
