// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lindrel {

// A command line that lindrel-cli cannot take; it prints the message with the
// usage and exits 64.
struct UsageError {
    std::string message;
};

// One command line as the parser read it: the command, its arguments in
// order, and its options, each with every value given in order (a flag has
// one empty value for each time it was given).
struct Args {
    std::string command;
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options;

    bool has(const std::string& name) const { return options.count(name) != 0; }
    // The option's last value, or nullptr when it was not given.
    const std::string* option(const std::string& name) const
    {
        const auto it = options.find(name);
        return it == options.end() ? nullptr : &it->second.back();
    }
    // Every value of an option that may repeat, in order; empty when it was
    // not given.
    const std::vector<std::string>& values(const std::string& name) const
    {
        static const std::vector<std::string> none;
        const auto it = options.find(name);
        return it == options.end() ? none : it->second;
    }
};

} // namespace lindrel
