#include "build_sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "runner_start.h"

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
  // The system's programs and libraries, read-only. The compiler, cmake
  // and the build tools need nothing of /etc.
  tools::appendSystemBinds(arguments);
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
                                     "/", "--chdir", place});
  if (sandbox.infoFd >= 0) {
    arguments.insert(arguments.end(),
                     {"--info-fd", std::to_string(sandbox.infoFd)});
  }
  arguments.emplace_back("--");
  return arguments;
}

SandboxWatch::SandboxWatch() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot watch a build's sandbox: ") +
                             std::strerror(errno));
  }
  read_ = ends[0];
  write_ = ends[1];
  fcntl(read_, F_SETFL, fcntl(read_, F_GETFL) | O_NONBLOCK);
}

SandboxWatch::~SandboxWatch() {
  for (const int fd : {read_, write_, first_}) {
    if (fd >= 0) close(fd);
  }
}

void SandboxWatch::inChild() const { fcntl(write_, F_SETFD, 0); }

void SandboxWatch::look() {
  if (looked_) return;
  char bytes[1024];
  for (ssize_t got; (got = read(read_, bytes, sizeof bytes)) > 0;) {
    said_.append(bytes, static_cast<size_t>(got));
  }
  // bubblewrap writes its whole object at once; the namespace's number
  // comes after the first process's.
  const auto number = [this](std::string_view key) -> long long {
    const size_t at = said_.find(key);
    if (at == std::string::npos) return -1;
    const size_t colon = said_.find(':', at);
    if (colon == std::string::npos) return -1;
    return std::strtoll(said_.c_str() + colon + 1, nullptr, 10);
  };
  const long long first = number("\"child-pid\"");
  const long long space = number("\"pid-namespace\"");
  if (first <= 0 || space <= 0) return;
  looked_ = true;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, first, 0));
  if (pidfd < 0) return;  // ended already, and with it the sandbox
  // Held only when it is still the sandbox's: in the namespace it made.
  char link[64];
  const std::string path = "/proc/" + std::to_string(first) + "/ns/pid";
  const ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
  const std::string expected = "pid:[" + std::to_string(space) + "]";
  if (length > 0 &&
      std::string(link, static_cast<size_t>(length)) == expected) {
    first_ = pidfd;
  } else {
    close(pidfd);
  }
}

void SandboxWatch::end() {
  look();
  if (first_ < 0) return;
  syscall(SYS_pidfd_send_signal, first_, SIGKILL, nullptr, 0);
  pollfd ended{first_, POLLIN, 0};
  while (poll(&ended, 1, kEndWait * 1000) < 0 && errno == EINTR) {
  }
  close(first_);
  first_ = -1;
}

}  // namespace roster
