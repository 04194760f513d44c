# cmake -P SortbenchVerdictTest.cmake: the verdict test of a sort body. Runs
# the verdict program VERDICT with the arguments ARGS (separated by |),
# showing its lines as they come, and passes only when it ended with status
# 0 and its own last line says it passed: what the body writes reaches the
# output only after "body: ", so no line of the body's can pass for that
# one, and a body that ends the verdict early leaves a failing status.
if(NOT DEFINED VERDICT)
  message(FATAL_ERROR "SortbenchVerdictTest.cmake needs -DVERDICT=...")
endif()
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND "${VERDICT}" ${arguments} RESULT_VARIABLE status
                OUTPUT_VARIABLE output ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
string(REGEX MATCH "[^\n]*\n?$" last "${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the verdict ended with status ${status}")
endif()
if(NOT last MATCHES "^verdict: passed ")
  message(FATAL_ERROR "the verdict's last line is not its passing line")
endif()
