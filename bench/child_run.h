// Runs this program again as a child process with one extra environment variable, and collects
// what the child writes to one of its output streams.
#pragma once

#include <string>
#include <vector>

namespace qvbench {

// args[0] is the child's program name. `stream` is STDOUT_FILENO or STDERR_FILENO. Returns the
// child's exit status, or -1 when it could not be started or did not exit normally.
int RunSelf(const std::vector<std::string>& args, const char* variable, int stream, std::string* output);

// The same with any number of variables: each set to its value, or unset where the value is null.
struct ChildVariable {
    const char* name;
    const char* value;
};
int RunSelf(const std::vector<std::string>& args, const std::vector<ChildVariable>& variables, int stream,
            std::string* output);

}  // namespace qvbench
