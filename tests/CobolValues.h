// SPDX-License-Identifier: Apache-2.0
// The fields of the GnuCOBOL program that writes the records of every kind of
// number, shared by the core's and the window's tests of its records.
#pragma once

#include "TestUtil.h"
#include "layout/Picture.h"

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel::test {

// The program that writes a record of every kind of number and displays
// the values it wrote.
inline const std::string kCobolValuesSource =
    std::string(LINDREL_TESTS_DIR) + "/core/mainframe/cobol/values.cob";

// A value as the program DISPLAYs it, without the spaces around it.
inline std::string trimmed(std::string_view s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

struct CobolField {
    std::string name;
    std::string pictureText; // as the program writes it, without PIC
    Picture picture;
};

// The record's fields, read from the program's own FD; a picture that cannot
// be read is left out, so a caller that counts the fields sees it.
inline std::vector<CobolField> cobolRecordFields()
{
    std::vector<CobolField> fields;
    std::istringstream in(readFile(kCobolValuesSource));
    const std::regex fieldLine(R"(^ +05 +(V-[A-Z0-9-]+) +PIC (.*)\. *$)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, fieldLine)) {
            if (const std::optional<Picture> picture = parsePicture(m[2].str()))
                fields.push_back({m[1].str(), m[2].str(), *picture});
        }
    }
    return fields;
}

} // namespace lindrel::test
