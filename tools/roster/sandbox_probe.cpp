/*
 * Finds out whether bubblewrap works here by running the command true in a sandbox once. A missing
 * program, a failed start and a failed run each become a one-line reason that finishes with the
 * advice in kHowToAllow; an empty string means the trial exited with 0.
 */
#include "sandbox_probe.h"

#include <grp.h>
#include <unistd.h>

#include "plan.h"
#include "process.h"

namespace roster {

namespace {

// The reason a trial sandbox gives is its first line of errors, cut here.
constexpr size_t kLongestReason = 200;
constexpr double kTrialTime = 60;

const std::string kHowToAllow =
    ": install bubblewrap (Debian bubblewrap) and allow unprivileged user "
    "namespaces (sysctl kernel.unprivileged_userns_clone=1 and "
    "user.max_user_namespaces above 0), or give --no-sandbox";

}  // namespace

std::string sandboxProblem() {
  const std::string bwrap = tools::findProgram("bwrap");
  if (bwrap.empty()) return "no bwrap on PATH" + kHowToAllow;
  tools::ProcessRequest trial;
  trial.program = bwrap;
  trial.args = {"--unshare-all",
                "--die-with-parent",
                "--ro-bind",
                "/",
                "/",
                "--proc",
                "/proc",
                "--dev",
                "/dev",
                "true"};
  trial.timeLimit = kTrialTime;
  // Only root can take on another user's identity, so any other user makes the trial as itself.
  if (geteuid() == 0) {
    trial.inChild = [] {
      // The user must change last: once root is given up, the groups can no longer be changed.
      if (setgroups(0, nullptr) != 0 ||
          setresgid(kTaskGroup, kTaskGroup, kTaskGroup) != 0 ||
          setresuid(kTaskUser, kTaskUser, kTaskUser) != 0) {
        // _exit skips the exit handlers and buffered output inherited from the parent. The status
        // 126 is looked for below.
        _exit(126);
      }
    };
  }
  const tools::ProcessOutcome tried = tools::runProcess(trial);
  if (tried.end == tools::ProcessOutcome::End::kExited && tried.status == 0) {
    return "";
  }
  // Without a line feed find gives npos, and substr then takes the whole text.
  std::string why = tried.errors.substr(0, tried.errors.find('\n'));
  if (why.empty()) why = tried.error;
  if (why.empty() && tried.status == 126) why = "cannot become user nobody";
  if (why.size() > kLongestReason) why.resize(kLongestReason);
  return "bubblewrap cannot make a sandbox here" +
         (why.empty() ? "" : " (" + why + ")") + kHowToAllow;
}

}  // namespace roster
