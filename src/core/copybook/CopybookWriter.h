// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <string>
#include <string_view>

namespace lindrel {

// A name made a COBOL word: upper case, every character other than a letter,
// a digit or '-' made '-', runs of '-' made one, no '-' first or last, at most
// 30 characters, at least one letter, and not a word that COBOL reserves
// (those get "-FIELD"). Empty when nothing of the name is left.
std::string cobolWord(std::string_view name);

// The layout as a fixed-form copybook (columns 8-72): one 01 level a record
// type, or only the record type with index `recordType` (from 0; -1 for all),
// named after its description. Each field is an 05 level: a field with a
// picture keeps it; a C or D field (or one without a type) is PIC X(w), an N
// field PIC 9(w-d)V9(d) (PIC X(w) beyond the 38 digits COBOL allows). Names
// are COBOL words, unique within the record (FILLER stays FILLER); a field
// without a name is FIELD-j. The description goes into a comment line above
// the field. A field without a width takes no bytes and is a comment only.
std::string layoutAsCopybook(const Layout& layout, int recordType = -1);

} // namespace lindrel
