// Where a counted program's timing twin, verdict and the runners of its
// body (the verdict's and the twin's) live: in these folders
// beside it in a build folder, and below kInstalledHelpers of the prefix
// when installed (the program itself in <prefix>/bin). The names are
// stated once, in cmake/SortbenchHelperFolders.cmake, and given to the
// compiler by the build.
#pragma once

#include <string_view>

namespace protocol {

inline constexpr std::string_view kTwinFolder = SORTBENCH_TWIN_FOLDER;
inline constexpr std::string_view kVerdictFolder = SORTBENCH_VERDICT_FOLDER;
inline constexpr std::string_view kRunnerFolder = SORTBENCH_RUNNER_FOLDER;
inline constexpr std::string_view kTwinRunnerFolder =
    SORTBENCH_TWIN_RUNNER_FOLDER;
inline constexpr std::string_view kInstalledHelpers =
    SORTBENCH_INSTALLED_HELPERS;

}  // namespace protocol
