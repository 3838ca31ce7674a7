// printf-style formatting into a string, for the status and message lines of every program.
#pragma once

#include <string>

namespace platform {

std::string printText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace platform
