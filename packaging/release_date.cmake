# The release date is written once, in CHANGELOG.md's heading of this
# version: "## 0.2.0 (2026-12-12)". Sets D88CUT_RELEASE_DATE to it as the
# Debian changelog writes dates: "Sat, 12 Dec 2026 12:00:00 +0000". While
# the version has no dated heading yet (work towards it), the newest dated
# heading's date stands in, with a warning (packaging/check_release.sh
# warns too).
set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
set(dated "\\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)")
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
file(STRINGS ${changelog} heading REGEX "^## ${version_pattern} ${dated}")
if(NOT heading)
  file(STRINGS ${changelog} heading REGEX "^## [0-9.]+ ${dated}")
  if(NOT heading)
    message(FATAL_ERROR "CHANGELOG.md has no dated heading such as \"## "
                        "${PROJECT_VERSION} (YYYY-MM-DD)\"")
  endif()
  message(WARNING "CHANGELOG.md has no heading \"## ${PROJECT_VERSION} "
                  "(YYYY-MM-DD)\" yet: packages take the date of the newest "
                  "one")
endif()
list(GET heading 0 heading)
string(REGEX MATCH "([0-9]+)-([0-9]+)-([0-9]+)" date "${heading}")
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
# The day of the week, by Sakamoto's method (0 is Sunday).
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR at "${month} - 1")
list(GET month_offsets ${at} offset)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
set(day_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET day_names ${weekday} day_name)
list(GET month_names ${at} month_name)
if(day LESS 10)
  set(day "0${day}")
endif()
set(D88CUT_RELEASE_DATE
    "${day_name}, ${day} ${month_name} ${year} 12:00:00 +0000")
