// qv-render's command line: options into a RenderRequest plus the tool's own switches.
#pragma once

#include <cstdio>
#include <string>

#include "tools/render/render_session.h"

namespace qvhost {

struct ToolOptions {
    RenderRequest request;
    enum class Progress { Auto, On, Off } progress = Progress::Auto;
    bool help = false;
};

// False with a message on a bad command line.
bool ParseToolOptions(int argc, char** argv, ToolOptions* options, std::string* error);
void PrintUsage(FILE* out);

}  // namespace qvhost
