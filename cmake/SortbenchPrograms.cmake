# Functions that build the harness around a sort body: its kernel, the
# program, its timing twin and its verdict. They compile the sources beside
# this folder (src/ and tools/), with the libraries of
# SortbenchLibraries.cmake: in sortbench's own build, and in a project of
# yours through find_package(sortbench), which installs them with this file
# (sortbench_add_sort, at the end). A body given by a relative path is
# relative to the project's source folder (sortbench_add_sort: to the
# current one).
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH sortbench_sources)

# sortbench_protocol_text(<constant> <variable>): the text of the constant
# k<constant> of src/protocol.h, which the tools read it from too.
function(sortbench_protocol_text constant variable)
  file(STRINGS "${sortbench_sources}/src/protocol.h" line
       REGEX "^inline constexpr std::string_view k${constant} = \"[^\"]+\"")
  if(NOT line MATCHES "= \"([^\"]+)\"")
    message(FATAL_ERROR "src/protocol.h does not state k${constant} on one line")
  endif()
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Valgrind's client requests let a timing twin count the instructions of its
# sorts alone (sortbench-compare --instructions); without the header the
# twins build as well, and say so when asked to count.
include(CheckIncludeFileCXX)
check_include_file_cxx(valgrind/callgrind.h SORTBENCH_HAVE_CALLGRIND)

# Where sortbench-compare finds a program's timing twin and verdict: in
# these folders beside it, and below this folder of the installed prefix.
sortbench_protocol_text(TwinFolder sortbench_twin_folder)
sortbench_protocol_text(VerdictFolder sortbench_verdict_folder)
sortbench_protocol_text(InstalledHelpers sortbench_installed_helpers)

# The folders of the project's own sort bodies, which keep warnings as
# errors; a user's body has its warnings shown only.
set(sortbench_own_body_folders "${sortbench_sources}/src" "${sortbench_sources}/examples"
    "${sortbench_sources}/tests/bodies" "${sortbench_sources}/bench/uncounted"
    "${sortbench_sources}/bench/slower")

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

# sortbench_add_body_library(<target> <body> [QUIET] SOURCES <source>...
#                            [QUIET_SOURCES <source>...]): a static library
# of the sources, each of which compiles the sort body <body> into itself
# (SORTBENCH_SORT_BODY, named SORTBENCH_SORT_BODY_NAME in messages), with
# the definitions of DEFINITIONS. A body of the project's own keeps its
# warnings as errors everywhere (SORTBENCH_OWN_BODY); a user's body has its
# warnings shown once, where the counted program compiles it: the sources
# of QUIET_SOURCES, and all of a QUIET library, compile it without them.
function(sortbench_add_body_library target body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "QUIET" "" "SOURCES;QUIET_SOURCES;DEFINITIONS")
  sortbench_body_path("${body}" body_path)
  if(NOT EXISTS "${body_path}" OR IS_DIRECTORY "${body_path}")
    message(FATAL_ERROR "Sort body '${body}' not found (looked for ${body_path})")
  endif()
  sortbench_body_name("${body}" body_name)
  cmake_path(GET body_path PARENT_PATH folder)
  set(own NO)
  if(folder IN_LIST sortbench_own_body_folders)
    set(own YES)
  endif()
  add_library(${target} STATIC ${arg_SOURCES})
  set(parts ${target})
  if(arg_QUIET_SOURCES)
    add_library(${target}_quiet OBJECT ${arg_QUIET_SOURCES})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_quiet>)
    list(APPEND parts ${target}_quiet)
  endif()
  foreach(part IN LISTS parts)
    target_include_directories(${part} PUBLIC "${sortbench_sources}/src")
    target_compile_features(${part} PUBLIC cxx_std_20)
    target_compile_definitions(${part} PRIVATE SORTBENCH_SORT_BODY="${body_path}"
                               SORTBENCH_SORT_BODY_NAME="${body_name}" ${arg_DEFINITIONS})
    if(own)
      target_compile_definitions(${part} PRIVATE SORTBENCH_OWN_BODY)
    elseif(arg_QUIET OR NOT part STREQUAL target)
      target_compile_options(${part} PRIVATE -w)
    endif()
  endforeach()
endfunction()

# sortbench_add_kernel(<target> <body> [UNCOUNTED]): the sort kernel compiled
# with the sort body <body> in its own translation unit, and the body again
# for the adversary; UNCOUNTED makes the primitives of a timing twin, which
# do their work without counting it (and a user's body compiles quietly
# there: its warnings are the counted program's to show).
function(sortbench_add_kernel target body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "UNCOUNTED" "" "")
  set(uncounted "")
  set(definitions "")
  if(arg_UNCOUNTED)
    set(uncounted QUIET)
    set(definitions SORTBENCH_UNCOUNTED)
  endif()
  sortbench_add_body_library(${target} "${body}" ${uncounted}
                             SOURCES "${sortbench_sources}/src/sort_kernel.cpp"
                             QUIET_SOURCES "${sortbench_sources}/src/adversary_kernel.cpp"
                             DEFINITIONS ${definitions})
endfunction()

# sortbench_add_program(<target> <body> [NAME <name>] [UNCOUNTED] [TIMING]
#                       [DIRECTORY <folder>]): the whole harness timing
# <body>, as the program <target> (file name <name>, by default <target>, in
# <folder>), which answers --version with that name and its body. UNCOUNTED
# compiles the body with primitives that count nothing; TIMING measures it
# warm and batched at every size instead of running the sweep. A timing twin
# is both.
function(sortbench_add_program target body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "UNCOUNTED;TIMING" "NAME;DIRECTORY" "")
  set(name "${target}")
  if(arg_NAME)
    set(name "${arg_NAME}")
  endif()
  set(uncounted "")
  set(timing_twin false)
  if(arg_UNCOUNTED)
    set(uncounted UNCOUNTED)
    if(arg_TIMING)
      set(timing_twin true)
    endif()
  endif()
  sortbench_add_kernel(${target}_kernel "${body}" ${uncounted})
  sortbench_body_name("${body}" body_name)
  set(version "${sortbench_VERSION}")
  set(identity "${CMAKE_CURRENT_BINARY_DIR}/identity/${target}.cpp")
  file(CONFIGURE OUTPUT "${identity}" @ONLY CONTENT [[
#include "program_identity.h"

const char* const kProgramName = "@name@";
const char* const kVersion = "@version@";
const char* const kSortBodyName = "@body_name@";
const bool kTimingTwin = @timing_twin@;
]])
  if(arg_TIMING)
    add_executable(${target} "${sortbench_sources}/tools/timing/main.cpp" "${identity}")
    target_include_directories(${target} PRIVATE "${sortbench_sources}/tools/timing")
    target_link_libraries(${target} PRIVATE ${target}_kernel sortbench_tools)
    if(SORTBENCH_HAVE_CALLGRIND)
      target_compile_definitions(${target} PRIVATE SORTBENCH_HAVE_CALLGRIND)
    endif()
    # Every symbol bound before main(), so that no sample holds the
    # dynamic linker's first-call work.
    target_link_options(${target} PRIVATE "LINKER:-z,now")
  else()
    add_executable(${target} $<TARGET_OBJECTS:sortbench_driver>
                   $<TARGET_OBJECTS:sortbench_reports> "${identity}")
    target_link_libraries(${target} PRIVATE ${target}_kernel sortbench_shared)
  endif()
  target_include_directories(${target} PRIVATE "${sortbench_sources}/src")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${name}")
  if(arg_DIRECTORY)
    # In that folder under every generator: a multi-config one would add a
    # folder per configuration, and part the program from its twin.
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                               "$<1:${arg_DIRECTORY}>")
  endif()
endfunction()

# sortbench_add_verdict(<target> <body> [NAME <name>] [DIRECTORY <folder>]):
# the verdict program on the sort body <body>, with a kernel of its own
# whose primitives also keep the verdict's tallies and shadow.
function(sortbench_add_verdict target body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME;DIRECTORY" "")
  sortbench_body_name("${body}" body_name)
  sortbench_add_body_library(${target}_kernel "${body}" QUIET
                             SOURCES "${sortbench_sources}/tools/verdict/verdict_kernel.cpp"
                             QUIET_SOURCES "${sortbench_sources}/src/adversary_kernel.cpp")
  target_include_directories(${target}_kernel PRIVATE "${sortbench_sources}/tools/verdict")
  add_executable(${target} "${sortbench_sources}/tools/verdict/main.cpp")
  target_compile_definitions(${target} PRIVATE SORTBENCH_SORT_BODY_NAME="${body_name}"
                             SORTBENCH_VERSION="${sortbench_VERSION}")
  target_link_libraries(${target} PRIVATE ${target}_kernel sortbench_honesty sortbench_tools
                        Threads::Threads)
  if(arg_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME "${arg_NAME}")
  endif()
  if(arg_DIRECTORY)
    # In that folder under every generator: a multi-config one would add a
    # folder per configuration, and part the program from its twin.
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                               "$<1:${arg_DIRECTORY}>")
  endif()
endfunction()

# sortbench_add_compared_program(<name> <body> [DIRECTORY <folder>]
#                                [TARGET <target>]): the program <name> timing
# <body> in <folder> (by default the top of the build folder), as
# sortbench-compare finds it: with its timing twin <folder>/timing/<name> and
# its verdict <folder>/verdict/<name>. The targets are <target> (by default
# <name>), <target>-timing and <target>-verdict; building <target> builds
# all three.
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
  sortbench_add_program(${target}-timing "${body}" NAME ${name} UNCOUNTED TIMING
                        DIRECTORY "${folder}/${sortbench_twin_folder}")
  sortbench_add_verdict(${target}-verdict "${body}" NAME ${name}
                        DIRECTORY "${folder}/${sortbench_verdict_folder}")
  add_dependencies(${target} ${target}-timing ${target}-verdict)
endfunction()

# sortbench_add_sort(<name> <body>): in a project of yours, after
# find_package(sortbench), the program <name> timing the sort body <body>
# (relative to the current source folder), with its timing twin
# timing/<name> and its verdict verdict/<name>, in the current build folder;
# the target <name> builds all three.
function(sortbench_add_sort name body)
  foreach(part IN ITEMS "" -timing -verdict _kernel -timing_kernel -verdict_kernel)
    if(TARGET ${name}${part})
      message(FATAL_ERROR "sortbench_add_sort(${name} ${body}): the target ${name}${part} "
                          "exists already: give the sort another name")
    endif()
  endforeach()
  cmake_path(ABSOLUTE_PATH body BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  sortbench_add_compared_program(${name} "${body}" DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
