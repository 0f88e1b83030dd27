// The one diagnostic text channel: debugger output and standard output.
#pragma once

#include <string>

void LogMessage(const std::string& text);
