// qv-render's command line: options into a RenderRequest plus the tool's own switches.
#pragma once

#include <cstdio>
#include <string>

#include "media/render_session.h"

namespace qvrender {

using namespace qvhost;
using namespace qvtesthost;
using namespace qvmedia;

struct ToolOptions {
    RenderRequest request;
    enum class Progress { Auto, On, Off } progress = Progress::Auto;
    bool help = false;
};

// False with a message on a bad command line.
bool ParseToolOptions(int argc, char** argv, ToolOptions* options, std::string* error);
void PrintUsage(FILE* out);

}  // namespace qvrender
