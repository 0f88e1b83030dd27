// Command-line pieces the host tools share (qv-render, qv-live): sizes, counts, PNG names and
// where the plug-in is by default.
#pragma once

#include <string>

namespace qvhost {

bool EndsWithPng(const std::string& path);
// "WxH", each side 1..16384.
bool ParseSize(const std::string& text, int* w, int* h);
// A whole number in [low, high].
bool ParseCount(const std::string& text, long low, long high, long* value);
// The plug-in built in this tree when it exists, else QuorVantor.so next to the executable or
// one directory up, else the built one's path (or "QuorVantor.so" in a build without it).
std::string DefaultPluginPath();

}  // namespace qvhost
