# Builds the two consumers of an installed reader under PREFIX and runs them
# on a sample image: `consumer/` through find_package(D88Reader), and the
# same main.cpp with nothing but the compiler and
# `pkg-config --cflags --libs d88reader`.
#
# consume() is used by install_and_consume.cmake (a fresh install) and by the release
# check (an unpacked -dev package). Expects: PREFIX, LIBDIR (relative to
# PREFIX), WORK_DIR, CONSUMER_DIR, SAMPLE, CXX, CXX_FLAGS, LINKER_FLAGS.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_output program)
  # A shared reader is found next to the others of the prefix.
  run(${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${PREFIX}/${LIBDIR}"
      "${program}" "${SAMPLE}")
  if(NOT output STREQUAL "SAMPLE 2D 64 24576 164\n")
    message(FATAL_ERROR "${program} printed '${output}'")
  endif()
endfunction()

function(consume)
  run(${CMAKE_COMMAND} -S "${CONSUMER_DIR}" -B "${WORK_DIR}/consumer"
      "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCMAKE_CXX_COMPILER=${CXX}"
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/consumer")
  expect_output("${WORK_DIR}/consumer/consumer")

  # pkg-config finds the prefix from where the .pc file lies, so this works
  # wherever the install was put.
  run(${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${PREFIX}/${LIBDIR}/pkgconfig"
      pkg-config --cflags --libs d88reader)
  string(STRIP "${output}" pc_flags)
  separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  run("${CXX}" -std=c++17 ${cxx_flags} "${CONSUMER_DIR}/main.cpp" ${pc_flags}
      -o "${WORK_DIR}/pkg-config-consumer")
  expect_output("${WORK_DIR}/pkg-config-consumer")
endfunction()

# Run as a script (cmake -D... -P consume.cmake), it checks PREFIX at once.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  consume()
endif()
