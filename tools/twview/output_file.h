// Writing results so that nothing is ever half-written under its final name:
// a temporary file beside the target, renamed over it once complete.
#pragma once

#include <string>

namespace twview {

// Returns "" or the reason (strerror text) the file could not be written.
std::string write_file_atomically(const std::string &path, const std::string &data);

// Writes to standard output; returns "" or the reason.
std::string write_stdout(const std::string &data);

}  // namespace twview
