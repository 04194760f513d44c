# The libraries that every program of sortbench stands on, compiled once
# from the sources beside this folder (src/ and tools/): in sortbench's own
# build, and in a project of yours through find_package(sortbench), which
# installs them with this file. Nothing here includes a sort body; what
# does is compiled once per body, by SortbenchPrograms.cmake. Defined once
# however often it is included; where the libraries are imported (a
# roster's submission, from its base folder), only the function below.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH sortbench_sources)

find_package(Threads REQUIRED)

# Link-time optimisation, where the build optimises: the primitives are
# defined in the kernel's variants, apart from the body that calls them,
# and come inline into it again only this way (and mySort()'s body between
# its two clock readings). Not under the sanitizers, nor in a debug build.
# A build that imports the libraries says what the check found where they
# were built.
cmake_policy(SET CMP0069 NEW)
if(NOT DEFINED sortbench_link_time_optimisation)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT sortbench_link_time_optimisation LANGUAGES CXX)
endif()

# sortbench_optimise_across(<target>...): the targets optimised at link
# time in the optimising configurations, where the compiler can.
function(sortbench_optimise_across)
  if(NOT sortbench_link_time_optimisation OR SORTBENCH_SANITIZE
     OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE ON
                          INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO ON
                          INTERPROCEDURAL_OPTIMIZATION_MINSIZEREL ON)
  endforeach()
endfunction()

if(TARGET sortbench_shared)
  return()
endif()

# What every program of sortbench shares, the harness and the tools: the
# one way to read a command line, the --version text, the verdict's and the
# timing twin's lines, the named inputs, the version every program names
# and where a program's twin and verdict live.
include("${CMAKE_CURRENT_LIST_DIR}/SortbenchHelperFolders.cmake")
set(sortbench_shared_sources command_line.cpp version_text.cpp verdict_lines.cpp twin_lines.cpp
    inputs.cpp trace_writer.cpp)
list(TRANSFORM sortbench_shared_sources PREPEND "${sortbench_sources}/src/")
add_library(sortbench_shared STATIC ${sortbench_shared_sources})
target_include_directories(sortbench_shared PUBLIC "${sortbench_sources}/src")
target_compile_features(sortbench_shared PUBLIC cxx_std_20)
target_compile_definitions(
  sortbench_shared PUBLIC SORTBENCH_VERSION="${sortbench_VERSION}"
  SORTBENCH_TWIN_FOLDER="${sortbench_twin_folder}"
  SORTBENCH_VERDICT_FOLDER="${sortbench_verdict_folder}"
  SORTBENCH_RUNNER_FOLDER="${sortbench_runner_folder}"
  SORTBENCH_TWIN_RUNNER_FOLDER="${sortbench_twin_runner_folder}"
  SORTBENCH_INSTALLED_HELPERS="${sortbench_installed_helpers}")

# The variants of the sort kernel, which no body changes: compiled once
# for the whole build and linked, each with a body's own object, into the
# programs around it (SortbenchPrograms.cmake). counted: the sweep's, whose
# primitives move the run-wide counters; uncounted: a timing twin's, whose
# primitives count nothing; runner: the verdict's runner's, whose
# primitives keep the verdict's tallies and shadow. The adversary and the
# trace are modes of their primitives.
foreach(variant IN ITEMS counted uncounted runner)
  add_library(sortbench_kernel_${variant} STATIC
              "${sortbench_sources}/src/kernel_${variant}.cpp")
  target_link_libraries(sortbench_kernel_${variant} PUBLIC sortbench_shared)
  sortbench_optimise_across(sortbench_kernel_${variant})
endforeach()

# The harness around a body: its driver (and its --trace) and its reports.
add_library(sortbench_reports OBJECT "${sortbench_sources}/src/reports.cpp")
target_link_libraries(sortbench_reports PUBLIC sortbench_shared)
add_library(sortbench_driver OBJECT "${sortbench_sources}/src/main.cpp")
target_link_libraries(sortbench_driver PUBLIC sortbench_shared)

# The tools library: what sortbench-growth, sortbench-compare, the verdict,
# the timing twins and the benchmarks stand on (command-line manners, files,
# running programs, the run readers, statistics, growth fits, charts).
set(sortbench_tools_sources tool.cpp files.cpp process.cpp data_file.cpp console_report.cpp
    run_join.cpp run_summary.cpp statistics.cpp growth_fit.cpp gnuplot.cpp
    size_options.cpp cachegrind.cpp runner_start.cpp sandbox_limits.cpp)
list(TRANSFORM sortbench_tools_sources PREPEND "${sortbench_sources}/tools/lib/")
add_library(sortbench_tools STATIC ${sortbench_tools_sources})
target_include_directories(sortbench_tools PUBLIC "${sortbench_sources}/tools/lib")
target_link_libraries(sortbench_tools PUBLIC sortbench_shared Threads::Threads)

# The timing twin: the warm, batched measurement of a body that runs in
# its runner, and the checks of every batch. Nothing of it links a body;
# whether its runner's primitives count nothing is one of two objects.
add_library(sortbench_timing_main OBJECT "${sortbench_sources}/tools/timing/main.cpp"
            "${sortbench_sources}/tools/timing/runner_client.cpp")
target_include_directories(sortbench_timing_main PUBLIC "${sortbench_sources}/tools/timing"
                           "${sortbench_sources}/tools/verdict")
target_link_libraries(sortbench_timing_main PUBLIC sortbench_tools sortbench_verdict)
foreach(kind IN ITEMS uncounted counted)
  add_library(sortbench_timing_${kind} OBJECT "${sortbench_sources}/tools/timing/twin_kind.cpp")
  target_link_libraries(sortbench_timing_${kind} PUBLIC sortbench_shared)
endforeach()
target_compile_definitions(sortbench_timing_uncounted PRIVATE SORTBENCH_TWIN_UNCOUNTED=1)
target_compile_definitions(sortbench_timing_counted PRIVATE SORTBENCH_TWIN_UNCOUNTED=0)
# The runner of a timing twin's body: its request loop, linked with the
# body and its primitives, and nothing of the tools library.
add_library(sortbench_twin_runner_main OBJECT "${sortbench_sources}/tools/twin_runner/main.cpp")
target_include_directories(sortbench_twin_runner_main PUBLIC "${sortbench_sources}/tools/timing")
target_link_libraries(sortbench_twin_runner_main PUBLIC sortbench_shared)

# The verdict on a sort body: its own sweep, checked size by size, with
# the body in its runner. Nothing of it links a body.
set(sortbench_verdict_sources lines.cpp cases.cpp draws.cpp relay.cpp supervisor.cpp traced.cpp
    trace_mode.cpp sweep_check.cpp honesty.cpp prediction.cpp plan.cpp executor.cpp render.cpp run.cpp
    datasheet.cpp)
list(TRANSFORM sortbench_verdict_sources PREPEND "${sortbench_sources}/tools/verdict/")
add_library(sortbench_verdict STATIC ${sortbench_verdict_sources})
target_include_directories(sortbench_verdict PUBLIC "${sortbench_sources}/tools/verdict")
target_link_libraries(sortbench_verdict PUBLIC sortbench_tools Threads::Threads)
add_library(sortbench_verdict_main OBJECT "${sortbench_sources}/tools/verdict/main.cpp")
target_link_libraries(sortbench_verdict_main PUBLIC sortbench_verdict)

# The runner of a body: the request loop and the watched sort, linked with
# the body and its primitives, and nothing of the tools library.
add_library(sortbench_runner_main OBJECT "${sortbench_sources}/tools/runner/main.cpp"
            "${sortbench_sources}/tools/verdict/watched.cpp"
            "${sortbench_sources}/tools/verdict/origins.cpp"
            "${sortbench_sources}/tools/verdict/sort_heap.cpp"
            "${sortbench_sources}/tools/verdict/sort_stack.cpp")
target_include_directories(sortbench_runner_main PUBLIC "${sortbench_sources}/tools/verdict")
target_link_libraries(sortbench_runner_main PUBLIC sortbench_shared)

# A static library needs no other one to compile: the libraries compile in
# parallel, which is most of the first build of a program.
set_target_properties(sortbench_tools sortbench_verdict PROPERTIES OPTIMIZE_DEPENDENCIES ON)
