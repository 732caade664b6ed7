// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdexcept>
#include <string>

namespace lindrel {

// How the program handles errors, in one rule:
// - A function that can be expected to refuse (a file that will not open or
//   be created, a count that cannot be read) returns its value or the refusal
//   (`Expected`, text/Refusal.h), and its caller branches on it; a throwing
//   sibling stays for callers to which the refusal is a fault.
// - Otherwise the core throws `Error` carrying the message the user is to read.
// - Readers that can return part of what they read (a layout file that fails
//   half-way, say) return a result struct with the part and the message.
// - A dialog the user cancels is an empty std::optional, never an exception.
// - In the window, one guard (gui/ErrorGuard.h) turns an `Error` that escapes a
//   handler into the standard error box; lindrel-cli prints it on standard
//   error and exits with status 2.
//
// The one error type of the core: its message is the text a user sees, as the
// program's standard error box shows it (before the full stop rule). Its kind
// tells apart the errors that a client shows in a way of their own.
class Error : public std::runtime_error {
  public:
    enum class Kind {
        Other,
        // A file to be written could not be created (the export's "Error
        // creating ... file!").
        CannotCreateFile,
    };

    explicit Error(const std::string& message, Kind kind = Kind::Other)
        : std::runtime_error(message), kind_(kind)
    {
    }
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

} // namespace lindrel
