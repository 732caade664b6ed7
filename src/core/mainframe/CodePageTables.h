// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lindrel {

// One code page as the platform's iconv decodes it: the Unicode character of
// each byte. The tables are written by tools/codepages/make_tables.py.
struct CodePageTable {
    const char* name;      // as a layout writes it: "cp037", "latin1"
    const char* iconvName; // as iconv knows it: "IBM037", "ISO-8859-1"
    bool ebcdic;
    char32_t characters[256];
};

extern const CodePageTable kCodePageTables[];
extern const int kCodePageTableCount;

} // namespace lindrel
