# Compiles SOURCE with COMPILER and FLAGS ('|'-separated); succeeds only when
# compilation fails as the comment lines at the top of SOURCE say:
#   // expect: <regex>               the output matches <regex> somewhere
#   // expect first error: <regex>   the first error line matches <regex>
#   // errors: <n>                   the output holds exactly <n> error lines
# A file may instead hold a table of cases, one line each,
#   // case <name>: <regex>          with -DCASE_<name>, the first error
#                                    line matches <regex>
#   // case <name> anywhere: <regex> the output matches <regex> somewhere
# and then runs once per case (CASE names the one to run).
# A user reads the first error; what follows it is noise, so tests of
# diagnostics check that line and how many there are.
file(STRINGS ${SOURCE} head LIMIT_COUNT 60 REGEX "^// ")
set(expected "")
set(where anywhere)
set(error_count "")
set(defines "")
foreach(line IN LISTS head)
  if(DEFINED CASE AND line MATCHES "^// case ${CASE}: (.*)$")
    set(expected "${CMAKE_MATCH_1}")
    set(where first)
    set(defines "-DCASE_${CASE}")
  elseif(DEFINED CASE AND line MATCHES "^// case ${CASE} anywhere: (.*)$")
    set(expected "${CMAKE_MATCH_1}")
    set(defines "-DCASE_${CASE}")
  elseif(NOT DEFINED CASE AND line MATCHES "^// expect first error: (.*)$")
    set(expected "${CMAKE_MATCH_1}")
    set(where first)
  elseif(NOT DEFINED CASE AND line MATCHES "^// expect: (.*)$")
    set(expected "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^// errors: ([0-9]+)$")
    set(error_count ${CMAKE_MATCH_1})
  endif()
endforeach()
if(expected STREQUAL "")
  message(FATAL_ERROR "${SOURCE}: no '// expect: <regex>', '// expect first error: <regex>' or matching '// case'")
endif()

string(REPLACE "|" ";" flags "${FLAGS}")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${defines} ${SOURCE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} ${defines} compiled, but it must not")
endif()

# Error lines as both compilers write them: "file:line:col: error: ...".
string(REPLACE ";" "," flat "${out}")
string(REPLACE "\n" ";" lines "${flat}")
set(errors "")
foreach(line IN LISTS lines)
  if(line MATCHES ": error: ")
    list(APPEND errors "${line}")
  endif()
endforeach()
list(LENGTH errors n)

if(where STREQUAL first)
  if(n EQUAL 0)
    message(FATAL_ERROR "${SOURCE} ${defines} failed without an error line:\n${out}")
  endif()
  list(GET errors 0 first_error)
  if(NOT first_error MATCHES "${expected}")
    message(FATAL_ERROR "${SOURCE} ${defines}: the first error does not match '${expected}':\n${first_error}\n\n${out}")
  endif()
elseif(NOT out MATCHES "${expected}")
  message(FATAL_ERROR "${SOURCE} failed without the expected message '${expected}':\n${out}")
endif()
if(NOT error_count STREQUAL "" AND NOT n EQUAL error_count)
  message(FATAL_ERROR "${SOURCE} ${defines}: ${n} errors where ${error_count} were expected:\n${out}")
endif()
