// SPDX-License-Identifier: Apache-2.0
#include "text/Messages.h"

namespace lindrel::msg {

namespace {

// Builds the messages a user reads by joining fixed wording with the caller's names and numbers.
// Each builder except errorBoxText hands its pieces to concat in one braced list, and concat
// appends them in order. The pieces are views, so the strings made by std::to_string must outlive
// the call; as temporaries of the same full expression they do. errorBoxText works on a finished
// message instead.
std::string concat(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view p : parts)
        out.append(p);
    return out;
}

} // namespace

std::string incorrectLengthCount(size_t count, size_t lines)
{
    return concat(
        {"Incorrect length at ", std::to_string(count), " of ", std::to_string(lines), " records"});
}

std::string notAnInteger(std::string_view text)
{
    return concat({"'", text, "' is not a valid integer value"});
}

std::string cannotOpenFile(std::string_view path)
{
    return concat({"Cannot open file ", path});
}

std::string badRecordDescriptor(unsigned long long offset, std::string_view reason)
{
    return concat({"Bad record descriptor at byte ", std::to_string(offset), ": ", reason});
}

std::string unknownLayoutValue(std::string_view key, std::string_view value, std::string_view known)
{
    return concat({"The layout's ", key, " is \"", value, "\"; it can be ", known});
}

std::string cannotReadPicture(std::string_view field, size_t recordType, std::string_view picture)
{
    return concat({"Field ", field, " of record type ", std::to_string(recordType),
                   ": cannot read the picture \"", picture, "\""});
}

std::string badDependsOn(std::string_view field, size_t recordType, std::string_view dependsOn)
{
    // The escaped quotes enclose the refused text as it stands, so an empty dependsOn shows as ""
    // rather than vanishing.
    return concat({"Field ", field, " of record type ", std::to_string(recordType),
                   ": DependsOn \"", dependsOn,
                   "\" must name a field above it and an element number, as \"ITEM-COUNT 3\""});
}

std::string recordTypeTooLong(size_t recordType, unsigned long long length,
                              unsigned long long recordLength)
{
    return concat({"Record type ", std::to_string(recordType), " is ", std::to_string(length),
                   " bytes long, longer than the record length ", std::to_string(recordLength)});
}

std::string invalidDataCount(size_t count, size_t records)
{
    return concat(
        {"Invalid data at ", std::to_string(count), " of ", std::to_string(records), " records"});
}

std::string unableToWrite(std::string_view path)
{
    return concat({"Unable to write to ", path});
}

std::string countTooLarge(std::string_view key, std::string_view value, long long limit)
{
    // The value goes in as the text that was passed, not as a number, so a count too big for any
    // integer type still shows digit for digit.
    return concat({"The count ", key, "=", value, " is too large; a layout may hold at most ",
                   std::to_string(limit)});
}

std::string rowOutsideSheet(long long row, long long lastRow)
{
    // Signed parameters let a row of 0 or below print as it is, as in "Row -1 is outside a sheet".
    return concat({"Row ", std::to_string(row), " is outside a sheet, which has rows 1 to ",
                   std::to_string(lastRow)});
}

std::string columnOutsideSheet(long long column, long long lastColumn)
{
    return concat({"Column ", std::to_string(column),
                   " is outside a sheet, which has columns 1 to ", std::to_string(lastColumn)});
}

std::string cellTextTooLong(size_t limit)
{
    return concat({"The cell cannot be written: a text holds at most ", std::to_string(limit),
                   " characters"});
}

std::string noRoomForWorkbook(std::string_view folder)
{
    return concat({"No room for a new workbook in ", folder});
}

std::string tooManyFields(long long limit)
{
    return concat({"The layout has too many fields; a layout may hold at most ",
                   std::to_string(limit), " in all"});
}

std::string notEnoughMemory(std::string_view path, unsigned long long bytes)
{
    // Whole division drops the part of a MiB: 1,572,864 bytes show as 1 MB, and fewer than
    // 1,048,576 as 0 MB.
    return concat({"Not enough memory to load ", path, " (",
                   std::to_string(bytes / (1024ULL * 1024)), " MB)"});
}

std::string fileChanged(std::string_view path)
{
    return concat({"The file ", path, " changed on disk while it was open. Load it again."});
}

std::string compareNoSuchField(std::string_view field, size_t recordType, std::string_view side)
{
    // field and side are both string views, so the compiler accepts them swapped; the text puts
    // side first although it is passed last.
    return concat({"Record type ", std::to_string(recordType), " of the ", side,
                   " layout has no field ", field});
}

std::string compareNoSuchRecordType(size_t recordType, std::string_view description)
{
    return concat({"The new layout has no record type ", description,
                   " to compare with record type ", std::to_string(recordType)});
}

std::string errorBoxText(std::string_view message)
{
    std::string text(message);
    // The cast keeps bytes from 0x80 on from being negative where char is signed, so a message
    // ending in a UTF-8 "é" gets its stop. One ending in "value" gets it too; "file!" does not, as
    // '!' is 33 and '.' is 46.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

} // namespace lindrel::msg
