// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lindrel {

struct CopybookImportOptions {
    // The layout's title; empty: the copybook file's name without folder and
    // extension.
    std::string title;
    std::string encoding = "cp037";
    std::string recordFormat = "F";
    // The condition field of every record type; empty: none.
    std::string conditionField;
    // The condition value of the record type made from each group (GROUP, VALUE).
    std::vector<std::pair<std::string, std::string>> conditions;
};

struct CopybookImport {
    Layout layout;
    // What could not be carried over, one note a line, most of them
    // "<file>:<line>: <what>".
    std::vector<std::string> notes;
};

// Turns a copybook into a layout: each elementary item a field with its
// picture, in record order; OCCURS laid out element by element with COBOL
// subscripts (AMOUNT(1), QTY(2,3)); each element of OCCURS ... DEPENDING ON
// with its DependsOn key; each alternative of the outermost REDEFINES of
// groups a record type, as each 01 level is; other redefinitions described
// on the first definition's first field ("REDEFINES: DATE-YMD PIC 9(8)").
// Throws Error "<file>:<line>: <reason>" for a copybook that cannot be read
// or that makes more than kMaxLayoutFields fields, and Error for an option
// that names no field or group of it.
CopybookImport importCopybook(std::string_view text, std::string_view fileName,
                              const CopybookImportOptions& options = {});

} // namespace lindrel
