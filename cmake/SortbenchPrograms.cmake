# Functions that build the harness around a sort body: its kernels, the
# program, its timing twin and its verdict. They compile the sources beside
# this folder (src/ and tools/), with the libraries of
# SortbenchLibraries.cmake: in sortbench's own build, and in a project of
# yours through find_package(sortbench), which installs them with this file
# (sortbench_add_sort, at the end). A body given by a relative path is
# relative to the project's source folder (sortbench_add_sort: to the
# current one).
#
# What a body changes is compiled once per body, whatever number of
# programs is built around it: the body's own translation unit
# (src/sort_body.cpp), the same object in every program, and its name;
# the kernel's variants beside it do not depend on the body
# (SortbenchLibraries.cmake).
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH sortbench_sources)
cmake_policy(SET CMP0069 NEW)

# Where sortbench-compare finds a program's timing twin and verdict: in
# these folders beside it, and below this folder of the installed prefix.
include("${CMAKE_CURRENT_LIST_DIR}/SortbenchHelperFolders.cmake")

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

# sortbench_body_object(<target> <body>): compiles src/sort_body.cpp
# around the body into the object library <target>. A body of the
# project's own keeps its warnings as errors (SORTBENCH_OWN_BODY); a
# user's body has its warnings shown only.
function(sortbench_body_object target body)
  sortbench_body_path("${body}" body_path)
  add_library(${target} OBJECT EXCLUDE_FROM_ALL "${sortbench_sources}/src/sort_body.cpp")
  target_link_libraries(${target} PUBLIC sortbench_shared)
  target_compile_definitions(${target} PRIVATE SORTBENCH_SORT_BODY="${body_path}")
  cmake_path(GET body_path PARENT_PATH folder)
  if(folder IN_LIST sortbench_own_body_folders)
    target_compile_definitions(${target} PRIVATE SORTBENCH_OWN_BODY)
  endif()
  sortbench_optimise_across(${target})
  # At link time GCC sizes the body's own functions with the primitives'
  # calls still in them, where a single translation unit had them inlined
  # and simplified first: a helper the body calls twice (a heap sort's
  # sift-down) would stay a call, and cost a small sort of the twin a
  # third of its time. The limit for inlining a function not declared
  # inline (30 at -O3) is raised for the body's object, to what gives such
  # a helper back its inlined code in the counted program and the twin.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND sortbench_link_time_optimisation
     AND NOT SORTBENCH_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_compile_options(
      ${target} PRIVATE
      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:--param=max-inline-insns-auto=80>")
  endif()
endfunction()

# sortbench_body_kernels(<body> <variable>): the kernels of <body>, made
# the first time the body is named and shared by every program around it:
# <prefix>_counted, <prefix>_uncounted and <prefix>_runner, each the body's
# one object (<prefix>_body) with a variant of the kernel, to link to. Sets
# <variable> to <prefix>.
function(sortbench_body_kernels body variable)
  sortbench_body_path("${body}" path)
  get_property(paths GLOBAL PROPERTY sortbench_body_paths)
  get_property(prefixes GLOBAL PROPERTY sortbench_body_prefixes)
  list(FIND paths "${path}" at)
  if(at GREATER_EQUAL 0)
    list(GET prefixes ${at} prefix)
    set(${variable} ${prefix} PARENT_SCOPE)
    return()
  endif()
  if(IS_DIRECTORY "${path}")
    file(GLOB sources RELATIVE "${path}" "${path}/*.cpp")
    list(SORT sources)
    set(example "my_sort.cpp")
    if(sources)
      list(GET sources 0 example)
    endif()
    message(FATAL_ERROR "Sort body '${body}' is a folder (${path}): name the one source file "
                        "that defines sortBody(), for example -DSORT_BODY=${body}/${example}")
  endif()
  if(NOT EXISTS "${path}")
    if(body MATCHES ",")
      string(REPLACE "," ";" listed "${body}")
      message(FATAL_ERROR "Sort body '${body}' not found (looked for ${path}): a list of "
                          "bodies is separated by ';', not ',': "
                          "-DSORTBENCH_MY_BODIES=\"${listed}\"")
    endif()
    message(FATAL_ERROR "Sort body '${body}' not found (looked for ${path})")
  endif()
  cmake_path(GET path STEM stem)
  string(REGEX REPLACE "[^A-Za-z0-9_]" "_" stem "${stem}")
  set(prefix sortbench_body_${stem})
  set(count 1)
  while(TARGET ${prefix}_body)
    math(EXPR count "${count} + 1")
    set(prefix sortbench_body_${stem}_${count})
  endwhile()

  # The body, compiled once.
  sortbench_body_object(${prefix}_body "${body}")
  sortbench_body_name("${body}" body_name)

  # The body's name, for the programs around it.
  add_library(${prefix}_name OBJECT EXCLUDE_FROM_ALL "${sortbench_sources}/src/body_name.cpp")
  target_compile_definitions(${prefix}_name PRIVATE SORTBENCH_SORT_BODY_NAME="${body_name}")
  target_link_libraries(${prefix}_name PUBLIC sortbench_shared)

  # The body with each variant: its object goes into the program (not
  # into a library the linker could pass over, the body and its variant
  # calling one another).
  foreach(variant IN ITEMS counted uncounted runner)
    add_library(${prefix}_${variant} INTERFACE)
    target_sources(${prefix}_${variant} INTERFACE $<TARGET_OBJECTS:${prefix}_body>)
    target_link_libraries(${prefix}_${variant} INTERFACE sortbench_kernel_${variant})
    add_dependencies(${prefix}_${variant} ${prefix}_body)
  endforeach()

  set_property(GLOBAL APPEND PROPERTY sortbench_body_paths "${path}")
  set_property(GLOBAL APPEND PROPERTY sortbench_body_prefixes ${prefix})
  set(${variable} ${prefix} PARENT_SCOPE)
endfunction()

# sortbench_name_body(<target> <body>): gives the program <target> the name
# of its body (kSortBodyName), from the body's name object: a translation
# unit of its own, compiled once per body, that the body never sees, so
# that no macro of the body's can change it.
function(sortbench_name_body target body)
  sortbench_body_kernels("${body}" kernels)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${kernels}_name>)
endfunction()

# sortbench_place(<target> <name> <folder>): gives the program <target> the
# file name <name>, in <folder> when not empty, under every generator (a
# multi-config one would add a folder per configuration, and part the
# program from its twin).
function(sortbench_place target name folder)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${name}" LINKER_LANGUAGE CXX)
  if(folder)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "$<1:${folder}>")
  endif()
endfunction()

# sortbench_add_program(<target> <body> [NAME <name>] [UNCOUNTED] [TIMING]
#                       [DIRECTORY <folder>]): the whole harness timing
# <body>, as the program <target> (file name <name>, by default <target>, in
# <folder>). UNCOUNTED links the body with primitives that count nothing;
# TIMING measures it warm and batched at every size instead of running the
# sweep, in a runner of its own (<target>-runner, in the twin runners'
# folder beside <folder>). A timing twin is both; UNCOUNTED goes only with
# TIMING.
function(sortbench_add_program target body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "UNCOUNTED;TIMING" "NAME;DIRECTORY" "")
  set(name "${target}")
  if(arg_NAME)
    set(name "${arg_NAME}")
  endif()
  if(arg_UNCOUNTED AND NOT arg_TIMING)
    message(FATAL_ERROR "sortbench_add_program(${target} ${body}): UNCOUNTED goes with TIMING "
                        "(a timing twin); the sweep counts")
  endif()
  sortbench_body_kernels("${body}" kernels)
  set(kernel ${kernels}_counted)
  if(arg_UNCOUNTED)
    set(kernel ${kernels}_uncounted)
  endif()
  if(arg_TIMING)
    # The twin links no body: the body runs in its runner, <target>-runner,
    # as <name> in the twin runners' folder beside <folder>.
    set(kind counted)
    if(arg_UNCOUNTED)
      set(kind uncounted)
    endif()
    add_executable(${target} $<TARGET_OBJECTS:sortbench_timing_main>
                   $<TARGET_OBJECTS:sortbench_timing_${kind}>)
    sortbench_name_body(${target} "${body}")
    target_link_libraries(${target} PRIVATE sortbench_verdict sortbench_tools)
    add_executable(${target}-runner $<TARGET_OBJECTS:sortbench_twin_runner_main>)
    # The body's name too, as the verdict's runner has it.
    sortbench_name_body(${target}-runner "${body}")
    target_link_libraries(${target}-runner PRIVATE ${kernel} sortbench_shared)
    sortbench_optimise_across(${target}-runner)
    # Every symbol bound before main(), so that no sample holds the
    # dynamic linker's first-call work.
    target_link_options(${target}-runner PRIVATE "LINKER:-z,now")
    set(beside "${CMAKE_CURRENT_BINARY_DIR}")
    if(arg_DIRECTORY)
      cmake_path(GET arg_DIRECTORY PARENT_PATH beside)
    endif()
    sortbench_place(${target}-runner "${name}" "${beside}/${sortbench_twin_runner_folder}")
    add_dependencies(${target} ${target}-runner)
  else()
    add_executable(${target} $<TARGET_OBJECTS:sortbench_driver>
                   $<TARGET_OBJECTS:sortbench_reports>)
    sortbench_name_body(${target} "${body}")
    target_link_libraries(${target} PRIVATE ${kernel})
    # The C++ runtime linked in, not loaded: loading the dynamic libstdc++
    # costs a sweep about 4% of its time and a megabyte of memory. Not
    # under the sanitizers, whose runtime replaces parts of it. The hook by
    # which valgrind frees the runtime's emergency exception pool at exit
    # stays visible to it, so that memcheck sees no block left.
    if(NOT SORTBENCH_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
      target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc
                          "LINKER:--export-dynamic-symbol=_ZN9__gnu_cxx9__freeresEv")
    endif()
  endif()
  sortbench_optimise_across(${target})
  sortbench_place(${target} "${name}" "${arg_DIRECTORY}")
endfunction()

# sortbench_add_verdict(<target> <body> [NAME <name>] [DIRECTORY <folder>]):
# the verdict program on the sort body <body> (file name <name>, by default
# <target>, in <folder>, by default the verdicts' folder of the current
# build folder), and the runner it starts the body in: <target>-runner,
# the body with the runner's variant of the kernel, whose primitives keep
# the verdict's tallies and shadow, as <name> in the runners' folder
# beside <folder>. The verdict itself links no body: only the name of its
# body is compiled for it.
function(sortbench_add_verdict target body)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME;DIRECTORY" "")
  set(name "${target}")
  if(arg_NAME)
    set(name "${arg_NAME}")
  endif()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${sortbench_verdict_folder}")
  if(arg_DIRECTORY)
    set(folder "${arg_DIRECTORY}")
  endif()
  cmake_path(GET folder PARENT_PATH beside)
  sortbench_body_kernels("${body}" kernels)
  add_executable(${target}-runner $<TARGET_OBJECTS:sortbench_runner_main>)
  # The body's name too, which a body linked to it finds in its twin.
  sortbench_name_body(${target}-runner "${body}")
  target_link_libraries(${target}-runner PRIVATE ${kernels}_runner sortbench_shared)
  sortbench_optimise_across(${target}-runner)
  sortbench_place(${target}-runner "${name}" "${beside}/${sortbench_runner_folder}")
  add_executable(${target} $<TARGET_OBJECTS:sortbench_verdict_main>)
  sortbench_name_body(${target} "${body}")
  target_link_libraries(${target} PRIVATE sortbench_verdict sortbench_tools)
  sortbench_place(${target} "${name}" "${folder}")
  add_dependencies(${target} ${target}-runner)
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
  foreach(part IN ITEMS "" -timing -timing-runner -verdict -verdict-runner)
    if(TARGET ${name}${part})
      message(FATAL_ERROR "sortbench_add_sort(${name} ${body}): the target ${name}${part} "
                          "exists already: give the sort another name")
    endif()
  endforeach()
  cmake_path(ABSOLUTE_PATH body BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  sortbench_add_compared_program(${name} "${body}" DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
