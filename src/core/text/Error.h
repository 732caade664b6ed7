#pragma once

#include <stdexcept>
#include <string>

namespace lindrel {

// The one error type of the core: its message is the text a user sees, as the
// program's standard error box shows it (before the full stop rule).
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace lindrel
