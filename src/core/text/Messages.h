// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The texts that the core and more than one client show to a user: errors,
// validation results and the shared guard messages. Captions and texts that
// belong to one window live with that window.
namespace lindrel::msg {

inline constexpr std::string_view kAppTitle = "Lindrel";
inline constexpr std::string_view kAllRecordsOk = "All records are OK!";
inline constexpr std::string_view kIncorrectLength = "Incorrect length at record ";
inline constexpr std::string_view kNoRecordTypes = "The layout has no record types.";
inline constexpr std::string_view kSelectFilterFirst =
    "It is necessary to select a record filter first!";
inline constexpr std::string_view kErrorCreatingHtml = "Error creating HTML file!";
inline constexpr std::string_view kErrorCreatingCsv = "Error creating CSV file!";
inline constexpr std::string_view kNoExportedFields =
    "The record type has no field with a width: a query needs at least one column";

// "'%s' is not a valid integer value"
std::string notAnInteger(std::string_view text);
// "Incorrect length at <count> of <lines> records"
std::string incorrectLengthCount(size_t count, size_t lines);
// "Cannot open file %s"
std::string cannotOpenFile(std::string_view path);
// "Unable to write to %s"
std::string unableToWrite(std::string_view path);
// A count in a layout file beyond what the program accepts.
std::string countTooLarge(std::string_view key, std::string_view value, long long limit);
// A layout whose record types hold more field rows in all than the program
// accepts.
std::string tooManyFields(long long limit);
// A data file whose line index does not fit into the memory that is
// available.
std::string notEnoughMemory(std::string_view path, unsigned long long bytes);
// "The file %s changed on disk while it was open. Load it again."
std::string fileChanged(std::string_view path);

// Files of records without line ends.
// "Bad record descriptor at byte <offset>: <reason>"
std::string badRecordDescriptor(unsigned long long offset, std::string_view reason);
// A layout key whose value the program does not know.
std::string unknownLayoutValue(std::string_view key, std::string_view value,
                               std::string_view known);
inline constexpr std::string_view kNoRecordLength =
    "The layout's records are of format F, but it gives no record length";
// "Field <name> of record type <k>: cannot read the picture "<picture>""
std::string cannotReadPicture(std::string_view field, size_t recordType, std::string_view picture);
// A DependsOn that names no field before it, or no element number.
std::string badDependsOn(std::string_view field, size_t recordType, std::string_view dependsOn);
// A record type longer than the record length of an F layout.
std::string recordTypeTooLong(size_t recordType, unsigned long long length,
                              unsigned long long recordLength);
// "Invalid data at <count> of <records> records"
std::string invalidDataCount(size_t count, size_t records);

// "Row %d is outside a sheet, which has rows 1 to %d", and the same for a
// column: a cell a workbook cannot hold.
std::string rowOutsideSheet(long long row, long long lastRow);
std::string columnOutsideSheet(long long column, long long lastColumn);
// "The cell cannot be written: a text holds at most %d characters"
std::string cellTextTooLong(size_t limit);
// "No room for a new workbook in %s": the folder of a workbook's temporary
// files takes none.
std::string noRoomForWorkbook(std::string_view folder);

// The refusals of a compare of two files: a field named for --key or
// --ignore that record type <k> (from 1) of the old or new layout lacks;
// a key without a record type; a record type the new layout lacks.
std::string compareNoSuchField(std::string_view field, size_t recordType, std::string_view side);
inline constexpr std::string_view kCompareKeyNeedsType =
    "A compare by key needs a record type (--type K)";
std::string compareNoSuchRecordType(size_t recordType, std::string_view description);

// The text of the standard error box: a full stop is appended when the message
// is not empty and its last character's code is above that of ".".
std::string errorBoxText(std::string_view message);

} // namespace lindrel::msg
