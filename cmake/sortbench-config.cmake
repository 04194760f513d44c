# find_package(sortbench): in a project of yours, sortbench_add_sort(<name>
# <body>) builds a sort body into the program <name>, its timing twin and
# its verdict (see SortbenchPrograms.cmake), from the sources of sortbench
# installed beside this folder.
include(CMakeFindDependencyMacro)
find_dependency(Threads)

# Timing unoptimised code measures the compiler rather than the sort: a
# project that names no build type builds optimised, as sortbench does.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/SortbenchLibraries.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/SortbenchPrograms.cmake")
