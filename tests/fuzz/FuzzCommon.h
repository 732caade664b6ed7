// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/IniFile.h"
#include "layout/LayoutFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Shared by the fuzz targets: a broken property stops the fuzzer as a crash,
// with the property on standard error.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace lindrel::fuzz {

// A layout and a data text from one input: the layout file's bytes up to the
// first zero byte and the data after it. An input without a zero byte is both.
struct LayoutAndData {
    Layout layout;
    std::string_view data;
};

inline LayoutAndData splitInput(const uint8_t* bytes, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const size_t zero = input.find('\0');
    const std::string_view layoutText = input.substr(0, zero);
    LayoutAndData result;
    result.layout = readLayout(IniFile::fromText(std::string(layoutText))).layout;
    result.data = zero == std::string_view::npos ? input : input.substr(zero + 1);
    return result;
}

// The field rows of all record types: the targets skip layouts too large to
// be worth the time of one run.
inline size_t fieldRowCount(const Layout& layout)
{
    size_t rows = 0;
    for (const RecordType& rt : layout.recordTypes)
        rows += rt.fields.size();
    return rows;
}

// A folder of the fuzzer's own under the temporary folder.
inline std::string makeTempFolder(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

} // namespace lindrel::fuzz
