# Runs the Windows d88cut under EMULATOR (Wine) on the sample image and checks
# that it writes the same three files, byte for byte, as the native build in
# NATIVE_BUILD, and announces them with CR LF line ends, as a Windows text
# stream writes them, also from an image with a Japanese file name. d88ls's
# listing must match the native one but for the line ends. d88put.exe must
# replace an existing image with the same bytes as the native d88put.
# d88get.exe must write the same files, under the same names (katakana,
# kanji, a folder, a device name made safe), from an image and into a folder
# both named in Japanese, and say the same in Japanese.
#
# cmake -DNATIVE_BUILD=... -DWINDOWS_D88CUT=... -DWINDOWS_D88LS=...
#       -DWINDOWS_D88PUT=... -DWINDOWS_D88GET=... -DEMULATOR=... -DWORK_DIR=...
#       -P compare_with_native.cmake
# Runs a command in `dir`; its standard output is left in `output`, as hex
# digits of the raw bytes (execute_process would turn CR LF into LF).
function(run dir)
  set(file "${WORK_DIR}/stdout")
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE code OUTPUT_FILE "${file}" ERROR_VARIABLE err)
  file(READ "${file}" out HEX)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

foreach(program make_sample d88cut d88ls d88put d88get)
  if(NOT EXISTS "${NATIVE_BUILD}/${program}")
    message(FATAL_ERROR "no native ${program} in ${NATIVE_BUILD}: build the "
                        "default preset first")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/native" "${WORK_DIR}/windows")
run("${WORK_DIR}" "${NATIVE_BUILD}/make_sample" sample.d88)

run("${WORK_DIR}/native" "${NATIVE_BUILD}/d88cut" ../sample.d88)
set(native_out "${output}")
run("${WORK_DIR}/windows" ${EMULATOR} "${WINDOWS_D88CUT}" ../sample.d88)
set(windows_out "${output}")

# In hex: LF is 0a, CR LF 0d0a.
string(REGEX REPLACE "(..)" "\\1 " native_bytes "${native_out}")
string(REPLACE "0a " "0d0a " expected_out "${native_bytes}")
string(REPLACE " " "" expected_out "${expected_out}")
if(NOT windows_out STREQUAL expected_out OR native_out STREQUAL "")
  message(FATAL_ERROR "d88cut.exe printed the bytes ${windows_out}, expected "
                      "${expected_out}")
endif()
foreach(name PROG PROG2 MUSIC)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${WORK_DIR}/native/${name}" "${WORK_DIR}/windows/${name}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} differs from the native build's")
  endif()
endforeach()

# A Japanese file name: Windows would hand it to the program in the ANSI
# code page, where it cannot be spelled, but for the manifest that makes
# UTF-8 the programs' code page. Wine takes the name from a UTF-8 locale.
set(japanese_name "サンプル.d88")
file(MAKE_DIRECTORY "${WORK_DIR}/japanese")
file(COPY_FILE "${WORK_DIR}/sample.d88" "${WORK_DIR}/japanese/${japanese_name}")
run("${WORK_DIR}/japanese" ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
    ${EMULATOR} "${WINDOWS_D88CUT}" "${japanese_name}")
foreach(name PROG PROG2 MUSIC)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${WORK_DIR}/native/${name}" "${WORK_DIR}/japanese/${name}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} cut from ${japanese_name} differs from the "
                        "native build's")
  endif()
endforeach()

run("${WORK_DIR}" "${NATIVE_BUILD}/d88ls" sample.d88)
set(native_list "${output}")
run("${WORK_DIR}" ${EMULATOR} "${WINDOWS_D88LS}" sample.d88)
string(REGEX REPLACE "(..)" "\\1 " windows_list "${output}")
string(REPLACE "0d 0a " "0a " windows_list "${windows_list}")
string(REPLACE " " "" windows_list "${windows_list}")
if(NOT windows_list STREQUAL native_list)
  message(FATAL_ERROR "d88ls.exe's listing differs from the native one")
endif()
# d88put.exe replaces an existing image, with an edited PROG, exactly as the
# native d88put does; and puts back, unchanged, into the image named in
# Japanese.
foreach(side native windows)
  file(COPY_FILE "${WORK_DIR}/sample.d88" "${WORK_DIR}/${side}/put.d88")
  execute_process(
    COMMAND sh -c "printf 'EDITED' | dd of=PROG bs=1 seek=100 conv=notrunc"
    WORKING_DIRECTORY "${WORK_DIR}/${side}" RESULT_VARIABLE code
    OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "cannot edit ${side}/PROG")
  endif()
endforeach()
run("${WORK_DIR}/native" "${NATIVE_BUILD}/d88put" put.d88)
set(native_out "${output}")
run("${WORK_DIR}/windows" ${EMULATOR} "${WINDOWS_D88PUT}" put.d88)
string(REGEX REPLACE "(..)" "\\1 " native_bytes "${native_out}")
string(REPLACE "0a " "0d0a " expected_out "${native_bytes}")
string(REPLACE " " "" expected_out "${expected_out}")
if(NOT output STREQUAL expected_out OR native_out STREQUAL "")
  message(FATAL_ERROR "d88put.exe printed the bytes ${output}, expected "
                      "${expected_out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                "${WORK_DIR}/native/put.d88" "${WORK_DIR}/windows/put.d88"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the image d88put.exe wrote differs from the native "
                      "build's")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                "${WORK_DIR}/sample.d88" "${WORK_DIR}/windows/put.d88"
                RESULT_VARIABLE differ)
if(differ EQUAL 0)
  message(FATAL_ERROR "d88put.exe left the image as it was")
endif()
run("${WORK_DIR}/japanese" ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
    ${EMULATOR} "${WINDOWS_D88PUT}" "${japanese_name}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                "${WORK_DIR}/sample.d88" "${WORK_DIR}/japanese/${japanese_name}"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "putting back unchanged files changed ${japanese_name}")
endif()
# The Japanese path: the listing of an image named in Shift-JIS and a
# refusal of d88put, under a Japanese locale, are the native build's (from
# gettext and the installed catalog) byte for byte, from the catalog built
# into the Windows programs; but for the line ends.
function(same_in_japanese what)
  set(native_command)
  set(windows_command)
  set(target native_command)
  foreach(word IN LISTS ARGN)
    if(word STREQUAL "--")
      set(target windows_command)
    else()
      list(APPEND ${target} "${word}")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LANG=ja_JP.UTF-8
                          ${native_command}
                  WORKING_DIRECTORY "${WORK_DIR}/japanese"
                  OUTPUT_FILE "${WORK_DIR}/native.txt"
                  ERROR_FILE "${WORK_DIR}/native.err")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LANG=ja_JP.UTF-8
                          ${EMULATOR} ${windows_command}
                  WORKING_DIRECTORY "${WORK_DIR}/japanese"
                  OUTPUT_FILE "${WORK_DIR}/windows.txt"
                  ERROR_FILE "${WORK_DIR}/windows.err")
  foreach(stream txt err)
    file(READ "${WORK_DIR}/native.${stream}" native HEX)
    file(READ "${WORK_DIR}/windows.${stream}" windows HEX)
    string(REGEX REPLACE "(..)" "\\1 " windows "${windows}")
    string(REPLACE "0d 0a " "0a " windows "${windows}")
    string(REPLACE " " "" windows "${windows}")
    if(NOT windows STREQUAL native)
      message(FATAL_ERROR "${what} in Japanese differs from the native build's")
    endif()
  endforeach()
  # Kana and kanji start with the UTF-8 lead bytes e3 to e9.
  file(READ "${WORK_DIR}/native.txt" native HEX)
  file(READ "${WORK_DIR}/native.err" native_err HEX)
  if(NOT "${native}${native_err}" MATCHES "e3")
    message(FATAL_ERROR "${what}: the native build did not speak Japanese "
                        "(is the ja_JP.UTF-8 locale generated?)")
  endif()
endfunction()
# The image named "サンプル" in Shift-JIS, shown as text.
execute_process(
  COMMAND sh -c "printf '\\203\\124\\203\\223\\203\\166\\203\\213' | dd of=${japanese_name} bs=1 conv=notrunc"
  WORKING_DIRECTORY "${WORK_DIR}/japanese" OUTPUT_QUIET ERROR_QUIET)
same_in_japanese("d88ls's listing"
  "${NATIVE_BUILD}/d88ls" "${japanese_name}" -- "${WINDOWS_D88LS}"
  "${japanese_name}")
file(WRITE "${WORK_DIR}/japanese/PROG2" "too short")
same_in_japanese("d88put's refusal"
  "${NATIVE_BUILD}/d88put" "${japanese_name}" -- "${WINDOWS_D88PUT}"
  "${japanese_name}")
same_in_japanese("d88put's help"
  "${NATIVE_BUILD}/d88put" --help -- "${WINDOWS_D88PUT}" --help)

# d88get.exe: the files of a FAT12 disk, from an image named in Japanese
# into a folder named in Japanese, the same names and bytes as the native
# d88get's; its announcements the same but for the line ends.
set(fs_image "ファイル.d88")
set(fs_folder "取り出し")
file(MAKE_DIRECTORY "${WORK_DIR}/native-get" "${WORK_DIR}/windows-get")
run("${WORK_DIR}" "${NATIVE_BUILD}/make_sample" --filesystem
    "native-get/${fs_image}")
file(COPY_FILE "${WORK_DIR}/native-get/${fs_image}"
     "${WORK_DIR}/windows-get/${fs_image}")
run("${WORK_DIR}/native-get" "${NATIVE_BUILD}/d88get" -d "${fs_folder}"
    "${fs_image}")
set(native_out "${output}")
run("${WORK_DIR}/windows-get" ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
    ${EMULATOR} "${WINDOWS_D88GET}" -d "${fs_folder}" "${fs_image}")
string(REGEX REPLACE "(..)" "\\1 " native_bytes "${native_out}")
string(REPLACE "0a " "0d0a " expected_out "${native_bytes}")
string(REPLACE " " "" expected_out "${expected_out}")
if(NOT output STREQUAL expected_out OR native_out STREQUAL "")
  message(FATAL_ERROR "d88get.exe printed the bytes ${output}, expected "
                      "${expected_out}")
endif()
file(GLOB_RECURSE native_files RELATIVE "${WORK_DIR}/native-get/${fs_folder}"
     "${WORK_DIR}/native-get/${fs_folder}/*")
file(GLOB_RECURSE windows_files
     RELATIVE "${WORK_DIR}/windows-get/${fs_folder}"
     "${WORK_DIR}/windows-get/${fs_folder}/*")
list(SORT native_files)
list(SORT windows_files)
list(LENGTH native_files count)
if(NOT native_files STREQUAL windows_files OR count LESS 5)
  message(FATAL_ERROR "d88get.exe wrote ${windows_files}, the native build "
                      "${native_files}")
endif()
foreach(name IN LISTS native_files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${WORK_DIR}/native-get/${fs_folder}/${name}"
                  "${WORK_DIR}/windows-get/${fs_folder}/${name}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} that d88get.exe wrote differs from the "
                        "native build's")
  endif()
endforeach()
# In Japanese, into one folder: the native run writes, d88get.exe replaces
# with --force, and both say the same.
file(COPY_FILE "${WORK_DIR}/native-get/${fs_image}"
     "${WORK_DIR}/japanese/${fs_image}")
same_in_japanese("d88get's announcements"
  "${NATIVE_BUILD}/d88get" --force -d "${fs_folder}" "${fs_image}" --
  "${WINDOWS_D88GET}" --force -d "${fs_folder}" "${fs_image}")
same_in_japanese("d88get's refusal of an existing file"
  "${NATIVE_BUILD}/d88get" -d "${fs_folder}" "${fs_image}" README.TXT --
  "${WINDOWS_D88GET}" -d "${fs_folder}" "${fs_image}" README.TXT)
# --force replaces an image that is read-only (chmod 0444 under Wine is the
# read-only attribute) with the bytes the native d88put wrote, says so as
# the native d88put does for a read-only image, and the new image is
# read-only still.
file(MAKE_DIRECTORY "${WORK_DIR}/read-only")
file(COPY_FILE "${WORK_DIR}/sample.d88" "${WORK_DIR}/read-only/put.d88")
file(COPY_FILE "${WORK_DIR}/windows/PROG" "${WORK_DIR}/read-only/PROG")
file(CHMOD "${WORK_DIR}/read-only/put.d88" PERMISSIONS OWNER_READ GROUP_READ
     WORLD_READ)
run("${WORK_DIR}/read-only" ${EMULATOR} "${WINDOWS_D88PUT}" --force put.d88)
string(HEX "putting ... PROG\r\nput.d88 was read-only: it is replaced all the same, and stays read-only\r\n" expected_out)
if(NOT output STREQUAL expected_out)
  message(FATAL_ERROR "d88put.exe --force on a read-only image printed the "
                      "bytes ${output}, expected ${expected_out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                "${WORK_DIR}/native/put.d88" "${WORK_DIR}/read-only/put.d88"
                RESULT_VARIABLE differ)
execute_process(COMMAND find put.d88 -perm /222
                WORKING_DIRECTORY "${WORK_DIR}/read-only"
                OUTPUT_VARIABLE writable)
file(GLOB left RELATIVE "${WORK_DIR}/read-only" "${WORK_DIR}/read-only/.*")
if(NOT differ EQUAL 0 OR NOT writable STREQUAL "" OR left)
  message(FATAL_ERROR "d88put.exe --force on a read-only image: the new "
                      "image differs from the native one, is writable "
                      "(${writable}) or left ${left} behind")
endif()

# Without libarchive, d88ls.exe says of a zip what d88get.exe says: that
# this build reads no archives, not that the zip (never opened) holds no
# image.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf windows/sample.zip
                        --format=zip sample.d88
                WORKING_DIRECTORY "${WORK_DIR}")
foreach(name d88ls d88get)
  string(TOUPPER "${name}" upper)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
                          ${EMULATOR} "${WINDOWS_${upper}}" sample.zip
                  WORKING_DIRECTORY "${WORK_DIR}/windows"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "^${name}: " "" said_${name} "${err}")
  if(NOT code EQUAL 1 OR NOT out STREQUAL "" OR
     NOT said_${name} MATCHES "reads no archives")
    message(FATAL_ERROR "${name}.exe sample.zip: exit code ${code}, printed "
                        "${out}, said ${err}")
  endif()
endforeach()
if(NOT said_d88ls STREQUAL said_d88get)
  message(FATAL_ERROR "of a zip, d88ls.exe said ${said_d88ls}, d88get.exe "
                      "${said_d88get}")
endif()

# A reader that has closed the pipe (`| head -1` once it has its line): the
# programs end quietly, exit code 1, where the native ones end by SIGPIPE;
# d88put then writes nothing, as the native one is ended before it writes,
# and d88get no file after the first it announces. A failed write that is
# no closed pipe (a full disk) is still reported.
file(COPY_FILE "${WORK_DIR}/sample.d88" "${WORK_DIR}/windows/pipe.d88")
file(REMOVE_RECURSE "${WORK_DIR}/windows/pipe-get")
foreach(case
    "d88ls|${WINDOWS_D88LS}|../sample.d88"
    "d88ls --json|${WINDOWS_D88LS}|--json|../sample.d88"
    "d88ls --help|${WINDOWS_D88LS}|--help"
    "d88put|${WINDOWS_D88PUT}|pipe.d88"
    "d88get|${WINDOWS_D88GET}|-d|pipe-get|../native-get/${fs_image}")
  string(REPLACE "|" ";" words "${case}")
  list(POP_FRONT words what)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
            sh "${CMAKE_CURRENT_LIST_DIR}/closed_pipe.sh" ${EMULATOR} ${words}
    WORKING_DIRECTORY "${WORK_DIR}/windows" OUTPUT_VARIABLE code
    ERROR_VARIABLE err)
  string(STRIP "${code}" code)
  if(NOT code STREQUAL "1" OR NOT err STREQUAL "")
    message(FATAL_ERROR "${what} into a closed pipe: exit code ${code}, "
                        "expected 1 and nothing on standard error, got: ${err}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                "${WORK_DIR}/sample.d88" "${WORK_DIR}/windows/pipe.d88"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "d88put.exe wrote the image after its reader had gone")
endif()
file(GLOB_RECURSE got RELATIVE "${WORK_DIR}/windows/pipe-get"
     "${WORK_DIR}/windows/pipe-get/*")
if(NOT got STREQUAL "DIR/DATA.BIN")
  message(FATAL_ERROR "d88get.exe, its reader gone after the first file, "
                      "wrote ${got}")
endif()
execute_process(
  COMMAND sh -c "\"$0\" \"$1\" ../sample.d88 >/dev/full; echo $?"
          ${EMULATOR} "${WINDOWS_D88LS}"
  WORKING_DIRECTORY "${WORK_DIR}/windows" OUTPUT_VARIABLE code
  ERROR_VARIABLE err)
string(STRIP "${code}" code)
if(NOT code STREQUAL "1" OR
   NOT err MATCHES "^d88ls: cannot write the listing: No space left on device")
  message(FATAL_ERROR "d88ls.exe into a full disk: exit code ${code}, "
                      "expected 1 and the reason, got: ${err}")
endif()

message(STATUS
  "d88cut.exe, d88ls.exe, d88put.exe and d88get.exe match the native build")
