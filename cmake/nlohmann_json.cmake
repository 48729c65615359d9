# nlohmann/json (Debian: nlohmann-json3-dev), a header-only package found
# through its CMake files, for what reads JSON back: the tests and the
# fuzzer of the listing. The programs and the page write their JSON
# themselves and need it not.
#
# Cross builds (MinGW, s390x, Emscripten) use the build machine's: the
# package is looked for outside their target root, and its headers reach
# them through a folder of their own, since the package's include folder is
# the machine's whole /usr/include, whose C library headers would shadow
# the target's.
find_package(nlohmann_json 3 CONFIG NO_CMAKE_FIND_ROOT_PATH)
if(NOT nlohmann_json_FOUND)
  message(FATAL_ERROR "The tests need nlohmann/json and its "
    "CMake files: apt-get install nlohmann-json3-dev (or -DBUILD_TESTING=OFF "
    "to build the programs alone)")
endif()
add_library(d88_nlohmann_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  get_target_property(json_dirs nlohmann_json::nlohmann_json
                      INTERFACE_INCLUDE_DIRECTORIES)
  find_path(D88CUT_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS ${json_dirs}
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT D88CUT_NLOHMANN_JSON_DIR)
    message(FATAL_ERROR "nlohmann/json.hpp is not in ${json_dirs}, where "
                        "nlohmann_json's CMake files say it is")
  endif()
  set(json_include ${CMAKE_CURRENT_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${json_include})
  file(CREATE_LINK ${D88CUT_NLOHMANN_JSON_DIR}/nlohmann
       ${json_include}/nlohmann SYMBOLIC COPY_ON_ERROR)
  target_include_directories(d88_nlohmann_json SYSTEM INTERFACE
                             ${json_include})
else()
  target_link_libraries(d88_nlohmann_json INTERFACE
                        nlohmann_json::nlohmann_json)
endif()
