// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// One data description entry of a copybook, levels 01 to 49 and 77. Level 66
// and 88 entries are not items: a RENAMES is left out, a condition name goes
// into `conditions` of the item above it.
struct CopybookItem {
    int level = 0;    // 0 for the record that holds a copybook without an 01 level
    std::string name; // as written; "FILLER" for FILLER and for an unnamed entry
    bool filler = false;
    int line = 0; // where the entry starts, from 1
    // The picture string in upper case ("S9(7)V99"); empty when there is none.
    std::string picture;
    // The usage as a copybook writes it, COMPUTATIONAL shortened to COMP
    // ("COMP-3", "BINARY", "PACKED-DECIMAL"); empty when the entry has none of
    // its own (it then has its group's, or DISPLAY).
    std::string usage;
    // "LEADING" or "TRAILING", with " SEPARATE" when so; empty when the entry
    // has no sign clause of its own.
    std::string sign;
    bool occurs = false;
    int64_t occursMin = 1; // OCCURS m TO n: m; OCCURS n: n
    int64_t occursMax = 1;
    std::string dependsOn; // the count field of OCCURS ... DEPENDING ON
    std::string redefines; // the name after REDEFINES, as written
    // "88 NAME VALUE 'H'", one for each condition name under the entry.
    std::vector<std::string> conditions;
    std::vector<int> children; // indices into Copybook::items, in order
    int parent = -1;
    // The first item of the set of redefinitions that this item belongs to:
    // itself when nothing redefines it and it redefines nothing.
    int redefinitionHead = -1;
};

struct Copybook {
    std::vector<CopybookItem> items;
    // The records: items of level 01 and 77, and the level-0 item that holds
    // the entries before the first 01 level, in the order of the copybook.
    std::vector<int> records;
    // What could not be carried over, "<file>:<line>: <what>", one a line.
    std::vector<std::string> notes;
};

// The most entries a copybook may hold; beyond it reading stops with an error.
inline constexpr int kMaxCopybookEntries = 1000000;

// Reads a copybook's data description entries. Fixed form (columns 1-6 and
// 73-80 ignored, column 7 the indicator) and free form (the first entry starts
// in columns 1-7) are told apart by the first entry. Throws Error
// "<fileName>:<line>: <reason>" for text that is not a copybook, for a COPY
// statement, for an elementary item without a picture and for a group with
// one; the line is the one where the fault lies.
Copybook readCopybook(std::string_view text, std::string_view fileName);

// True for a word the reader takes as a clause or a usage (PIC, COMP-3,
// DISPLAY-1...) rather than as a data name.
bool isClauseWord(std::string_view word);

} // namespace lindrel
