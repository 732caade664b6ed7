// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <iterator>
#include <string>

namespace lindrel::test {

// One record type "Order" of RecordFormat `format` (F, V or VB): CODE, a
// count N and a table of up to three ITEMs of OCCURS DEPENDING ON N, 8 bytes
// when the table is complete.
inline std::string orderTableLayout(const std::string& format)
{
    std::string t = "[Master]\r\nLayoutTitle=Orders " + format + "\r\nRecordFormat=" + format +
                    "\r\nRecordTypeCount=1\r\nRecordType001-Description=Order\r\n"
                    "RecordType001-ConditionField=CODE\r\n"
                    "RecordType001-ConditionValue=O\r\nRecordType001-FieldCount=5\r\n";
    const char* rows[][3] = {{"CODE", "X", ""},
                             {"N", "9", ""},
                             {"ITEM1", "X(2)", "N 1"},
                             {"ITEM2", "X(2)", "N 2"},
                             {"ITEM3", "X(2)", "N 3"}};
    for (size_t j = 0; j < std::size(rows); ++j) {
        const std::string f = "RecordType001-Field00" + std::to_string(j + 1);
        t += f + "-Name=" + rows[j][0] + "\r\n" + f + "-Picture=" + rows[j][1] + "\r\n" + f +
             "-DependsOn=" + rows[j][2] + "\r\n";
    }
    return t;
}

} // namespace lindrel::test
