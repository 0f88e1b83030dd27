// A name for a new recording that never destroys an earlier one: the name asked for when no
// file has it, else the first free of NAME-2.EXT, NAME-3.EXT, ... The file is created, empty,
// so that no other run takes the same name in between; the recorder then writes into it.
#pragma once

#include <string>

namespace qvmedia {

// The claimed name, with its parent directories made; empty, with *error, when none can be
// created (an unwritable place, or kMaxTakeNumber names all taken).
std::string ClaimNewFile(const std::string& wanted, std::string* error);

constexpr int kMaxTakeNumber = 9999;

}  // namespace qvmedia
