#include "build_sandbox.h"

#include <unistd.h>

namespace roster {

namespace {

// The folders of sortbench's sources that a build reads: not the whole
// tree, which may hold submissions or a roster's cache.
constexpr const char* kSourceFolders[] = {"cmake", "src", "tools"};

std::string normal(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace

std::vector<std::string> buildEnvironment(const std::filesystem::path& folder) {
  const std::string place = normal(folder);
  return {"PATH=/usr/bin:/bin", "HOME=" + place + "/.home",
          "TMPDIR=" + place + "/.tmp", "LC_ALL=C"};
}

std::vector<std::string> buildSandboxArguments(const std::string& bwrap,
                                               const BuildSandbox& sandbox) {
  std::vector<std::string> arguments = {bwrap, "--unshare-all",
                                        "--die-with-parent", "--new-session",
                                        "--clearenv"};
  for (const std::string& variable : buildEnvironment(sandbox.folder)) {
    const size_t equals = variable.find('=');
    arguments.insert(arguments.end(), {"--setenv", variable.substr(0, equals),
                                       variable.substr(equals + 1)});
  }
  // The system's programs and libraries, read-only, and the folders that
  // lead to them as this system has them (a folder or a link into /usr).
  // The compiler, cmake and the build tools need nothing of /etc.
  arguments.insert(arguments.end(), {"--ro-bind", "/usr", "/usr"});
  for (const char* top : {"/bin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    char target[4096];
    const ssize_t length = readlink(top, target, sizeof target - 1);
    if (length > 0) {
      arguments.insert(
          arguments.end(),
          {"--symlink", std::string(target, static_cast<size_t>(length)), top});
    } else {
      arguments.insert(arguments.end(), {"--ro-bind-try", top, top});
    }
  }
  arguments.insert(arguments.end(), {"--proc", "/proc", "--dev", "/dev"});
  const std::string sources = normal(sandbox.sources);
  for (const char* folder : kSourceFolders) {
    const std::string path = sources + "/" + folder;
    arguments.insert(arguments.end(), {"--ro-bind", path, path});
  }
  for (const std::filesystem::path& folder :
       {sandbox.base, sandbox.submission}) {
    const std::string path = normal(folder);
    arguments.insert(arguments.end(), {"--ro-bind", path, path});
  }
  // The build folder, bound last: the one place written, even where it
  // lies inside a folder bound read-only above. Then everything else of
  // the sandbox's own root is made read-only too.
  const std::string place = normal(sandbox.folder);
  arguments.insert(arguments.end(), {"--bind", place, place, "--remount-ro",
                                     "/", "--chdir", place, "--"});
  return arguments;
}

}  // namespace roster
