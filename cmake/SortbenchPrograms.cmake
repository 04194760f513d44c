# Functions that build the harness around a sort body: its kernel, the
# program, its timing twin and its verdict.

# sortbench_protocol_text(<constant> <variable>): the text of the constant
# k<constant> of src/protocol.h, which the tools read it from too.
function(sortbench_protocol_text constant variable)
  file(STRINGS "${PROJECT_SOURCE_DIR}/src/protocol.h" line
       REGEX "^inline constexpr std::string_view k${constant} = \"[^\"]+\"")
  if(NOT line MATCHES "= \"([^\"]+)\"")
    message(FATAL_ERROR "src/protocol.h does not state k${constant} on one line")
  endif()
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Where sortbench-compare finds a program's timing twin and verdict: in
# these folders beside it, and below this folder of the installed prefix.
sortbench_protocol_text(TwinFolder sortbench_twin_folder)
sortbench_protocol_text(VerdictFolder sortbench_verdict_folder)
sortbench_protocol_text(InstalledHelpers sortbench_installed_helpers)

# The folders of the project's own sort bodies, which keep warnings as
# errors; a user's body has its warnings shown only.
set(sortbench_own_body_folders "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/examples"
    "${PROJECT_SOURCE_DIR}/tests/bodies" "${PROJECT_SOURCE_DIR}/bench/uncounted")

# sortbench_body_path(<body> <variable>): the absolute, normal path of a body
# given relative to the source tree or absolute.
function(sortbench_body_path body variable)
  cmake_path(ABSOLUTE_PATH body BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" NORMALIZE
             OUTPUT_VARIABLE path)
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# sortbench_body_name(<body> <variable>): how a program names its sort body:
# the path relative to the source tree when it lies inside it, else the
# absolute path.
function(sortbench_body_name body variable)
  sortbench_body_path("${body}" path)
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
  if(inside)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
  endif()
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# sortbench_add_kernel(<target> <body> [UNCOUNTED]): the sort kernel compiled
# with the sort body <body> in its own translation unit; UNCOUNTED makes the
# primitives of a timing twin, which do their work without counting it.
function(sortbench_add_kernel target body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "UNCOUNTED" "" "")
  sortbench_body_path("${body}" body_path)
  if(NOT EXISTS "${body_path}" OR IS_DIRECTORY "${body_path}")
    message(FATAL_ERROR "Sort body '${body}' not found (looked for ${body_path})")
  endif()
  add_library(${target} STATIC "${PROJECT_SOURCE_DIR}/src/sort_kernel.cpp")
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_definitions(${target} PRIVATE SORTBENCH_SORT_BODY="${body_path}")
  if(arg_UNCOUNTED)
    target_compile_definitions(${target} PRIVATE SORTBENCH_UNCOUNTED)
  endif()
  cmake_path(GET body_path PARENT_PATH folder)
  if(folder IN_LIST sortbench_own_body_folders)
    target_compile_definitions(${target} PRIVATE SORTBENCH_OWN_BODY)
  endif()
endfunction()

# sortbench_add_program(<target> <body> [NAME <name>] [UNCOUNTED]
#                       [DIRECTORY <folder>]): the whole harness timing
# <body>, as the program <target> (file name <name>, by default <target>, in
# <folder>), which answers --version with that name and its body.
function(sortbench_add_program target body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "UNCOUNTED" "NAME;DIRECTORY" "")
  set(name "${target}")
  if(arg_NAME)
    set(name "${arg_NAME}")
  endif()
  set(uncounted "")
  set(timing_twin false)
  if(arg_UNCOUNTED)
    set(uncounted UNCOUNTED)
    set(timing_twin true)
  endif()
  sortbench_add_kernel(${target}_kernel "${body}" ${uncounted})
  sortbench_body_name("${body}" body_name)
  set(identity "${CMAKE_CURRENT_BINARY_DIR}/identity/${target}.cpp")
  file(CONFIGURE OUTPUT "${identity}" @ONLY CONTENT [[
#include "program_identity.h"

const char* const kProgramName = "@name@";
const char* const kVersion = "@PROJECT_VERSION@";
const char* const kSortBodyName = "@body_name@";
const bool kTimingTwin = @timing_twin@;
]])
  add_executable(${target} $<TARGET_OBJECTS:sortbench_driver>
                 $<TARGET_OBJECTS:sortbench_reports> "${identity}")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PRIVATE ${target}_kernel sortbench_shared)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${name}")
  if(arg_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${arg_DIRECTORY}")
  endif()
endfunction()

# sortbench_add_verdict(<target> <kernel> <body> [NAME <name>]
#                       [DIRECTORY <folder>]): the verdict program on the
# kernel <kernel>, which is compiled with the sort body <body>.
function(sortbench_add_verdict target kernel body)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "NAME;DIRECTORY" "")
  sortbench_body_name("${body}" body_name)
  add_executable(${target} "${PROJECT_SOURCE_DIR}/tools/verdict/main.cpp")
  target_compile_definitions(${target} PRIVATE SORTBENCH_SORT_BODY_NAME="${body_name}"
                             SORTBENCH_VERSION="${PROJECT_VERSION}")
  target_link_libraries(${target} PRIVATE ${kernel} sortbench_honesty sortbench_tools
                        Threads::Threads)
  if(arg_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME "${arg_NAME}")
  endif()
  if(arg_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${arg_DIRECTORY}")
  endif()
endfunction()

# sortbench_add_compared_program(<name> <body> [DIRECTORY <folder>]
#                                [TARGET <target>]): the program <name> timing
# <body> in <folder> (by default the top of the build folder), as
# sortbench-compare finds it: with its timing twin <folder>/timing/<name> and
# its verdict <folder>/verdict/<name>. The targets are <target> (by default
# <name>), <target>-timing and <target>-verdict.
function(sortbench_add_compared_program name body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "DIRECTORY;TARGET" "")
  set(folder "${PROJECT_BINARY_DIR}")
  if(arg_DIRECTORY)
    set(folder "${arg_DIRECTORY}")
  endif()
  set(target "${name}")
  if(arg_TARGET)
    set(target "${arg_TARGET}")
  endif()
  sortbench_add_program(${target} "${body}" NAME ${name} DIRECTORY "${folder}")
  sortbench_add_program(${target}-timing "${body}" NAME ${name} UNCOUNTED
                        DIRECTORY "${folder}/${sortbench_twin_folder}")
  sortbench_add_verdict(${target}-verdict ${target}_kernel "${body}" NAME ${name}
                        DIRECTORY "${folder}/${sortbench_verdict_folder}")
endfunction()
