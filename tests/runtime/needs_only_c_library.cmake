# Checks with ldd that PROGRAM loads the C library and nothing of C++'s:
# no libstdc++, libgcc_s or libm at start-up. A shared reader library may be
# there; it is checked the same way, as ldd lists what it loads too.
#
# cmake -DPROGRAM=... -P needs_only_c_library.cmake
execute_process(COMMAND ldd "${PROGRAM}" RESULT_VARIABLE code
                OUTPUT_VARIABLE libraries ERROR_VARIABLE libraries)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${code}): ${libraries}")
endif()
string(REGEX MATCHALL "lib[A-Za-z0-9_+.-]+\\.so[.0-9]*" names "${libraries}")
list(FILTER names EXCLUDE REGEX "^(libc\\.so|ld-linux|libd88reader\\.so)")
if(names)
  message(FATAL_ERROR "${PROGRAM} loads more than the C library: ${names}\n"
                      "${libraries}")
endif()
message(STATUS "${PROGRAM} loads only the C library:\n${libraries}")
