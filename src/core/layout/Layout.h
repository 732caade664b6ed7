// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lindrel {

// One field row of a record type. Every cell is text as the user typed it;
// widths and decimals are converted where they are used.
struct FieldRow {
    FieldRow() = default;
    FieldRow(std::string fieldName, std::string fieldType, std::string fieldWidth,
             std::string fieldDecimals, std::string fieldDescription, std::string fieldPicture = {},
             std::string fieldDependsOn = {})
        : name(std::move(fieldName)), type(std::move(fieldType)), width(std::move(fieldWidth)),
          decimals(std::move(fieldDecimals)), description(std::move(fieldDescription)),
          picture(std::move(fieldPicture)), dependsOn(std::move(fieldDependsOn))
    {
    }

    std::string name;
    std::string type;        // "C", "N", "D" or empty
    std::string width;       // in bytes (key "Size")
    std::string decimals;    // key "Dec"
    std::string description; // free text (key "Obs")
    // A COBOL picture with its usage and sign clauses ("S9(7)V99 COMP-3");
    // empty for a field read as plain text by its type.
    std::string picture;
    // "<count field name> <element number>" for an element of a table of
    // OCCURS ... DEPENDING ON; empty otherwise.
    std::string dependsOn;
};

// A record type: recognised by the line stretch that its condition field
// covers holding the condition value.
struct RecordType {
    std::string description;
    // The name of the chosen condition field as the condition list shows it;
    // empty when none is chosen.
    std::string conditionField;
    std::string conditionValue;
    std::vector<FieldRow> fields;
    // The field row chosen as condition field when the record type was read
    // from a file; -1 for none.
    int conditionRow = -1;
    // A record type of mainframe records stored with no condition field:
    // it takes every record that no record type before it takes. A copybook
    // of one record describes every record of its file, with nothing in
    // them to tell them apart.
    bool takesOtherRecords = false;
};

struct Layout {
    std::string title;
    std::string description;
    std::string defaultDataFile;
    // How the data's bytes are laid out, for files written by a mainframe.
    // Every one is empty in a layout of text lines, and is then not written.
    std::string encoding;     // code page of the text: "cp037", "latin1"...
    std::string recordFormat; // "", "F", "V" or "VB"
    std::string recordLength; // length of an F record
    std::string rdwByteOrder; // "big" (empty) or "little"
    std::string rdwLength;    // "total" (empty) or "data"
    std::string floatFormat;  // "ibm" (empty) or "ieee"
    std::vector<RecordType> recordTypes;
};

// True for a layout of mainframe records: one that names an Encoding or a
// RecordFormat. There a record type without a condition field takes the
// records left; in a layout of text lines its first field is the condition.
bool describesMainframeRecords(const Layout& layout);

// The row that a stored condition field name selects: the last row whose name
// equals it exactly, else the first row; -1 when there are no rows.
int restoreConditionRow(const std::vector<FieldRow>& fields, std::string_view stored);

} // namespace lindrel
