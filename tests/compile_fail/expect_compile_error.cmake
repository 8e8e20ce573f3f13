# Compiles SOURCE with COMPILER and FLAGS ('|'-separated); succeeds only when
# compilation fails and the output matches the regex on SOURCE's first line.
file(STRINGS ${SOURCE} first_line LIMIT_COUNT 1)
string(REGEX REPLACE "^// expect: " "" expected "${first_line}")
if(expected STREQUAL first_line)
  message(FATAL_ERROR "${SOURCE}: the first line must be '// expect: <regex>'")
endif()
string(REPLACE "|" ";" flags "${FLAGS}")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${SOURCE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled, but it must not")
endif()
if(NOT out MATCHES "${expected}")
  message(FATAL_ERROR "${SOURCE} failed without the expected message '${expected}':\n${out}")
endif()
