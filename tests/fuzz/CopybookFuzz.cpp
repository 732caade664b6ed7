// SPDX-License-Identifier: Apache-2.0
// The copybook reader and import: any text is read without a crash, a hang or
// memory without bound; every error names the line it is about; and a layout
// that was read goes through the copybook writer and back to the same fields.
#include "FuzzCommon.h"

#include "copybook/CopybookImport.h"
#include "copybook/CopybookWriter.h"
#include "text/Error.h"

#include <cstring>

using namespace lindrel;

namespace {

// "fuzz.cpy:<line>: <reason>"
bool namesALine(const char* message)
{
    const char* prefix = "fuzz.cpy:";
    if (std::strncmp(message, prefix, std::strlen(prefix)) != 0)
        return false;
    const char* p = message + std::strlen(prefix);
    if (*p < '1' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return p[0] == ':' && p[1] == ' ' && p[2] != '\0';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CopybookImport first;
    try {
        first = importCopybook(text, "fuzz.cpy");
    } catch (const Error& e) {
        if (!namesALine(e.what())) {
            std::fprintf(stderr, "an error without its line: %s\n", e.what());
            std::abort();
        }
        return 0;
    }
    if (fuzz::fieldRowCount(first.layout) > 20000)
        return 0;

    // The copybook written of the layout reads back to the same fields.
    const std::string written = layoutAsCopybook(first.layout);
    CopybookImport second;
    try {
        second = importCopybook(written, "fuzz.cpy");
    } catch (const Error& e) {
        std::fprintf(stderr, "the written copybook cannot be read: %s\n%s\n", e.what(),
                     written.c_str());
        std::abort();
    }
    FUZZ_CHECK(second.layout.recordTypes.size() == first.layout.recordTypes.size());
    for (size_t k = 0; k < first.layout.recordTypes.size(); ++k) {
        const std::vector<FieldRow>& a = first.layout.recordTypes[k].fields;
        const std::vector<FieldRow>& b = second.layout.recordTypes[k].fields;
        FUZZ_CHECK(a.size() == b.size());
        for (size_t j = 0; j < a.size(); ++j) {
            FUZZ_CHECK(a[j].width == b[j].width);
            FUZZ_CHECK(a[j].type == b[j].type);
            FUZZ_CHECK(a[j].decimals == b[j].decimals);
        }
    }
    return 0;
}
