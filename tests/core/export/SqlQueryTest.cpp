// SPDX-License-Identifier: Apache-2.0
#include "export/SqlQuery.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <gtest/gtest.h>

using namespace lindrel;

namespace {

// Builds record types in memory, has sqlQuery write the statement for one of them and looks for
// fragments in its text, so no database runs. recordType fills in only the condition and each
// field's name and width; query picks a type by its index from 0, while the SQL numbers types from
// 1.
RecordType recordType(std::string conditionField, std::string value,
                      const std::vector<std::pair<std::string, std::string>>& fields)
{
    RecordType rt;
    rt.conditionField = std::move(conditionField);
    rt.conditionValue = std::move(value);
    for (const auto& [name, size] : fields) {
        FieldRow row;
        row.name = name;
        row.width = size;
        rt.fields.push_back(row);
    }
    return rt;
}

std::string query(const std::vector<RecordType>& types, size_t k, SqlDialect dialect)
{
    SqlQueryOptions options;
    options.dialect = dialect;
    return sqlQuery(CheckedLayout::ofRecordTypes(types), k, options);
}

} // namespace

TEST(SqlQueryTest, conditionsKeepTheirOrderInOneCase)
{
    const std::vector<RecordType> types = {recordType("K", "H", {{"K", "1"}}),
                                           recordType("Nope", "", {{"K", "1"}}),
                                           recordType("B", "X", {{"A", "2"}, {"B", "3"}})};
    // Index 2 becomes THEN 3. The second type's condition field is not among its fields, so it
    // gets no branch but still counts in the numbering. B starts at 1 + 2 = 3, hence substr(l, 3,
    // 3).
    const std::string q = query(types, 2, SqlDialect::Sqlite);
    EXPECT_NE(q.find("WHERE CASE\n"
                     "    WHEN trim(substr(l, 1, 1), b) = 'H' THEN 1\n"
                     "    WHEN trim(substr(l, 3, 3), b) = 'X' THEN 3\n"
                     "    ELSE 1\n"
                     "  END = 3;\n"),
              std::string::npos)
        << q;
}

// A record type without a condition field in a mainframe layout takes every
// line that the record types before it leave; the ones after it take none.
TEST(SqlQueryTest, recordTypeThatTakesOtherRecordsEndsTheCase)
{
    std::vector<RecordType> types = {recordType("K", "H", {{"K", "1"}}),
                                     recordType("", "", {{"K", "1"}}),
                                     recordType("K", "X", {{"K", "1"}})};
    // recordType does not set this flag. It turns the branch into 1 = 1, after which the third
    // type gets none.
    types[1].takesOtherRecords = true;
    const std::string q = query(types, 1, SqlDialect::Sqlite);
    EXPECT_NE(q.find("WHERE CASE\n"
                     "    WHEN trim(substr(l, 1, 1), b) = 'H' THEN 1\n"
                     "    WHEN 1 = 1 THEN 2\n"
                     "    ELSE 1\n"
                     "  END = 2;\n"),
              std::string::npos)
        << q;
}

TEST(SqlQueryTest, namesAreQuotedAndTextsConvertedForTheEngine)
{
    const std::vector<RecordType> types = {
        recordType("Say \"hi\"", "\xe9'", {{" Say \"hi\" ", "1"}, {"", "2"}, {"Back`", "-1"}})};
    // Names are trimmed and their quotes doubled; the width -1 gives an empty text instead of a
    // substr.
    const std::string sqlite = query(types, 0, SqlDialect::Sqlite);
    EXPECT_NE(sqlite.find("AS \"Say \"\"hi\"\"\",\n  trim(substr(l, 2, 2), b) AS \"\",\n"
                          "  '' AS \"Back`\"\n"),
              std::string::npos)
        << sqlite;
    EXPECT_NE(sqlite.find("= '\xe9'''"), std::string::npos);
    const std::string postgres = query(types, 0, SqlDialect::Postgres);
    EXPECT_NE(postgres.find("AS \"?column?\""), std::string::npos);
    // SQLite got the byte E9 as it is; Postgres gets the letter as UTF-8, C3 A9.
    EXPECT_NE(postgres.find("= '\xc3\xa9'''"), std::string::npos);
    // Spark's names stand in backticks, so a backtick inside one is doubled.
    EXPECT_NE(query(types, 0, SqlDialect::Spark).find("AS `Back```"), std::string::npos);
}

TEST(SqlQueryTest, recordTypeWithoutWidthsHasNoColumns)
{
    // Without a field there is no column to select, and sqlQuery throws.
    const std::vector<RecordType> types = {recordType("", "", {})};
    try {
        query(types, 0, SqlDialect::Sqlite);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), std::string(msg::kNoExportedFields).c_str());
    }
}
