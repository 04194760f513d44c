# cmake -P build_body.cmake: builds targets in a scratch build of sortbench
# around sort bodies, as a user does, configuring it first when asked, then
# fails, saying why and showing the build's output, unless the build ended
# as expected and its output matches every expression given. Variables:
#   FOLDER     the scratch build folder   TARGETS  the targets to build (a list)
#   BODY       the body the build is about, named in what fails
#   JOBS       parallel jobs of the build
#   BUILDS     YES when the build must succeed, NO when it must fail
#   MATCHES    regular expressions the output of the build must each match
#   NOT_MATCHES  regular expressions it must not match
#   SOURCE     when given, the source tree configured afresh in FOLDER first,
#              with GENERATOR (the CMake generator), SORT_BODY as BODY, no
#              SORT_BODIES, SORTBENCH_MY_BODIES as MY_BODIES (a list) and
#              the -D options of OPTIONS
#   CTEST      PASSES or FAILS: after the build, run the build's own tests
#              whose names match TESTS, which must pass or fail; then
#              MATCHES apply to their output instead of the build's
foreach(variable FOLDER TARGETS BODY JOBS BUILDS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "build_body.cmake needs -D${variable}=...")
  endif()
endforeach()

if(DEFINED SOURCE)
  file(REMOVE_RECURSE "${FOLDER}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${FOLDER}" -G "${GENERATOR}"
                          "-DSORT_BODY=${BODY}" "-DSORT_BODIES="
                          "-DSORTBENCH_MY_BODIES=${MY_BODIES}" ${OPTIONS}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring around ${BODY} failed (${status}):\n${output}")
  endif()
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${FOLDER}" --target ${TARGETS} -j "${JOBS}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(BUILDS AND NOT status EQUAL 0)
  message(FATAL_ERROR "building ${TARGETS} around ${BODY} failed (${status}):\n${output}")
endif()
if(NOT BUILDS AND status EQUAL 0)
  message(FATAL_ERROR "building ${TARGETS} around ${BODY} succeeded, and should have failed:\n"
                      "${output}")
endif()
if(DEFINED CTEST AND NOT CTEST STREQUAL "")
  execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${FOLDER}" -V
                          --no-tests=error -R "${TESTS}"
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
    message(FATAL_ERROR "the build of ${TARGETS} around ${BODY} said nothing that matches "
                        "'${expression}':\n${output}")
  endif()
endforeach()
foreach(expression IN LISTS NOT_MATCHES)
  if(output MATCHES "${expression}")
    message(FATAL_ERROR "the build of ${TARGETS} around ${BODY} said what matches "
                        "'${expression}':\n${output}")
  endif()
endforeach()
message(STATUS "building ${TARGETS} around ${BODY}: as expected")
