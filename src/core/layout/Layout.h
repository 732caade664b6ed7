#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// One field row of a record type. Every cell is text as the user typed it;
// widths and decimals are converted where they are used.
struct FieldRow {
    std::string name;
    std::string type; // "C", "N", "D" or empty
    std::string size; // the width
    std::string dec;
    std::string obs; // free description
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
};

struct Layout {
    std::string title;
    std::string description;
    std::string defaultDataFile;
    std::vector<RecordType> recordTypes;
};

// The row that a stored condition field name selects: the last row whose name
// equals it exactly, else the first row; -1 when there are no rows.
int restoreConditionRow(const std::vector<FieldRow>& fields, std::string_view stored);

} // namespace lindrel
