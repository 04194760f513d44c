# The libraries that every program of sortbench stands on, compiled from the
# sources beside this folder (src/ and tools/): in sortbench's own build,
# and in a project of yours through find_package(sortbench), which installs
# them with this file. Defined once however often it is included.
if(TARGET sortbench_shared)
  return()
endif()
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH sortbench_sources)

find_package(Threads REQUIRED)

# What every program of sortbench shares, the harness and the tools: the
# one way to read a command line, and the protocol between the programs.
add_library(sortbench_shared STATIC "${sortbench_sources}/src/command_line.cpp"
            "${sortbench_sources}/src/protocol.cpp" "${sortbench_sources}/src/inputs.cpp")
target_include_directories(sortbench_shared PUBLIC "${sortbench_sources}/src")
target_compile_features(sortbench_shared PUBLIC cxx_std_20)

# The reports and the driver are the same code in every variant of the program.
add_library(sortbench_reports OBJECT "${sortbench_sources}/src/reports.cpp")
target_include_directories(sortbench_reports PUBLIC "${sortbench_sources}/src")
target_compile_features(sortbench_reports PUBLIC cxx_std_20)
add_library(sortbench_driver OBJECT "${sortbench_sources}/src/main.cpp")
target_include_directories(sortbench_driver PUBLIC "${sortbench_sources}/src")
target_compile_features(sortbench_driver PUBLIC cxx_std_20)

# The tools library: what sortbench-growth, sortbench-compare, the verdict,
# the timing twins and the benchmarks stand on (command-line manners, files,
# running programs, the run readers, statistics, growth fits, charts).
set(sortbench_tools_sources tool.cpp files.cpp process.cpp run_data.cpp statistics.cpp
    mann_whitney.cpp growth_fit.cpp gnuplot.cpp)
list(TRANSFORM sortbench_tools_sources PREPEND "${sortbench_sources}/tools/lib/")
add_library(sortbench_tools STATIC ${sortbench_tools_sources})
target_include_directories(sortbench_tools PUBLIC "${sortbench_sources}/tools/lib")
target_link_libraries(sortbench_tools PUBLIC sortbench_shared Threads::Threads)

# The verdict on a sort body: its own sweep, checked size by size.
add_library(sortbench_honesty STATIC "${sortbench_sources}/tools/verdict/honesty.cpp"
            "${sortbench_sources}/tools/verdict/verdict_tallies.cpp"
            "${sortbench_sources}/tools/verdict/prediction.cpp")
target_include_directories(sortbench_honesty PUBLIC "${sortbench_sources}/tools/verdict")
target_link_libraries(sortbench_honesty PUBLIC sortbench_shared sortbench_tools)

# A static library needs no other one to compile: the libraries compile in
# parallel, which is most of the first build of a program.
set_target_properties(sortbench_tools sortbench_honesty PROPERTIES OPTIMIZE_DEPENDENCIES ON)
