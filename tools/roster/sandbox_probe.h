// Whether the tasks of a roster can run in bubblewrap's sandboxes here:
// tried once, as the user who runs the tasks.
#pragma once

#include <string>

namespace roster {

// Why bubblewrap cannot make a sandbox for a task here, with what to do
// about it, or "" when it can: a sandbox made once, as user nobody when
// this process runs as root.
std::string sandboxProblem();

}  // namespace roster
