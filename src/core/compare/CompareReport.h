// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "compare/RecordCompare.h"

#include <string>
#include <vector>

namespace lindrel {

// How a compare is written: lines of text, or one JSON object a line.
enum class CompareFormat { Text, JsonLines };

// Appends the fields that only one side has, before the differences:
// Text: "only in old: <name>" and "only in new: <name>", a line a field.
// JsonLines: {"onlyInOld":[...],"onlyInNew":[...]}. Nothing when both are
// empty.
void appendOnlyOneSide(CompareFormat format, const std::vector<std::string>& onlyInOld,
                       const std::vector<std::string>& onlyInNew, std::string& out);

// Appends one difference. Text:
//   "changed <old> <new> <description>", then "  <name>: <old> -> <new>" for
//   each field, values quoted as CSV quotes them;
//   "deleted <old> <description>"; "inserted <new> <description>".
// JsonLines: {"kind":"changed","old":<n>,"new":<n>,"type":"<description>",
//   "fields":[{"name":..,"old":..,"new":..}]}, without "new" for a deleted
//   record, without "old" for an inserted one, and without "fields" for both.
void appendDifference(CompareFormat format, const RecordDifference& difference, std::string& out);

// Appends the summary, the last line. Text: "<s> same, <c> changed, <i>
// inserted, <d> deleted". JsonLines: {"same":<s>,"changed":<c>,
// "inserted":<i>,"deleted":<d>}.
void appendSummary(CompareFormat format, const CompareCounts& counts, std::string& out);

} // namespace lindrel
