# cmake -P SortbenchVerdictTest.cmake: the verdict test of a sort body. Runs
# the verdict program VERDICT with the arguments ARGS (separated by |),
# showing its lines as they come, and passes only when it ended with status
# 0: its status is its verdict, never a pattern in its output, where what
# the body writes is relayed too.
if(NOT DEFINED VERDICT)
  message(FATAL_ERROR "SortbenchVerdictTest.cmake needs -DVERDICT=...")
endif()
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND "${VERDICT}" ${arguments} RESULT_VARIABLE status
                OUTPUT_VARIABLE output ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the verdict ended with status ${status}")
endif()
