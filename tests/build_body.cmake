# cmake -P build_body.cmake: configures sortbench around one sort body in a
# fresh scratch build folder and builds one target, as a user does, then
# fails, saying why and showing the build's output, unless the build ended
# as expected and its output matches every expression given. Variables:
#   SOURCE     the source tree            FOLDER  the scratch build folder
#   GENERATOR  the CMake generator        BODY    the sort body (SORT_BODY)
#   TARGET     the target to build        JOBS    parallel jobs of the build
#   BUILDS     YES when the build must succeed, NO when it must fail
#   MATCHES    regular expressions the output of the build must each match
#   NOT_MATCHES  regular expressions it must not match
#   OPTIONS    more -D options for the configure step
#   CTEST      PASSES or FAILS: after the build, run the build's own tests
#              (ctest), which must pass or fail; then MATCHES apply to
#              their output instead of the build's
foreach(variable SOURCE FOLDER GENERATOR BODY TARGET JOBS BUILDS MATCHES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "build_body.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${FOLDER}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${FOLDER}" -G "${GENERATOR}"
                        "-DSORT_BODY=${BODY}" "-DSORT_BODIES=" ${OPTIONS}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring around ${BODY} failed (${status}):\n${output}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${FOLDER}" --target "${TARGET}" -j "${JOBS}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(BUILDS AND NOT status EQUAL 0)
  message(FATAL_ERROR "building ${TARGET} around ${BODY} failed (${status}):\n${output}")
endif()
if(NOT BUILDS AND status EQUAL 0)
  message(FATAL_ERROR "building ${TARGET} around ${BODY} succeeded, and should have failed:\n"
                      "${output}")
endif()
if(DEFINED CTEST AND NOT CTEST STREQUAL "")
  execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${FOLDER}" --output-on-failure
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(CTEST STREQUAL "PASSES" AND NOT status EQUAL 0)
    message(FATAL_ERROR "the tests of the build around ${BODY} failed (${status}):\n${output}")
  endif()
  if(CTEST STREQUAL "FAILS" AND status EQUAL 0)
    message(FATAL_ERROR "the tests of the build around ${BODY} passed, and should have "
                        "failed:\n${output}")
  endif()
endif()
foreach(expression IN LISTS MATCHES)
  if(NOT output MATCHES "${expression}")
    message(FATAL_ERROR "the build of ${TARGET} around ${BODY} said nothing that matches "
                        "'${expression}':\n${output}")
  endif()
endforeach()
foreach(expression IN LISTS NOT_MATCHES)
  if(output MATCHES "${expression}")
    message(FATAL_ERROR "the build of ${TARGET} around ${BODY} said what matches "
                        "'${expression}':\n${output}")
  endif()
endforeach()
message(STATUS "building ${TARGET} around ${BODY}: as expected")
