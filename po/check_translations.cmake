# Checks po/ja.po against the sources: extracts the messages afresh, then
# - msgcmp: every message of the sources has an entry in ja.po;
# - msgfmt --check --statistics: no error (format strings that do not
#   match theirs included), nothing fuzzy, nothing untranslated.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${XGETTEXT} ${OPTIONS} --output=${WORK_DIR}/fresh.pot
                ${SOURCES}
                RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "xgettext failed: ${err}")
endif()
execute_process(COMMAND ${MSGCMP} --use-untranslated ${PO} ${WORK_DIR}/fresh.pot
                RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "ja.po lacks messages of the sources (run the pot "
                      "target, then msgmerge --update po/ja.po "
                      "po/d88cut.pot):\n${err}")
endif()
execute_process(COMMAND ${MSGFMT} --check --statistics
                        -o ${WORK_DIR}/ja.mo ${PO}
                RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
string(APPEND err "${out}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "msgfmt --check finds faults in ja.po:\n${err}")
endif()
if(err MATCHES "fuzzy" OR err MATCHES "untranslated")
  message(FATAL_ERROR "ja.po is not complete: ${err}")
endif()
message(STATUS "ja.po: ${err}")
