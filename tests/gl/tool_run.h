// What the tests of qv-render and its render session need around the tool: a fresh scratch
// directory per test, removed afterwards, and a program run to its end with its exit status
// and the tail of its standard error.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "media/subprocess.h"

namespace qvtest {

class ScratchDir {
public:
    // A new directory under the system's temporary one, named `prefix`-<pid>-<counter>.
    explicit ScratchDir(const std::string& prefix) {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string operator/(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& Path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

struct RunResult {
    int status = -1;  // -1 when the program could not be started
    std::string stderrText;
};

inline RunResult RunProgram(const std::vector<std::string>& argv) {
    RunResult result;
    qvmedia::Subprocess process;
    if (!process.Start(argv, qvmedia::Subprocess::Pipe::ToChild, &result.stderrText)) return result;
    result.status = process.CloseAndWait();
    result.stderrText = process.ErrorTail(4000);
    return result;
}

}  // namespace qvtest
