# Where a counted program's timing twin and verdict live, stated once: in
# these folders beside it in a build folder, and below this folder of the
# prefix when installed (the program itself in <prefix>/bin). The build
# puts them there; the programs know them as compile definitions of
# sortbench_shared (SortbenchLibraries.cmake), read by src/helper_folders.h.
set(sortbench_twin_folder "timing")
set(sortbench_verdict_folder "verdict")
# The runner that a verdict starts its body in: the program of the
# verdict's name in this folder beside the verdict's.
set(sortbench_runner_folder "runner")
# The runner that a timing twin starts its body in, the same way: the
# program of the twin's name in this folder beside the twin's.
set(sortbench_twin_runner_folder "twin-runner")
set(sortbench_installed_helpers "libexec/sortbench")
