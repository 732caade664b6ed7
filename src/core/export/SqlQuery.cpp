// SPDX-License-Identifier: Apache-2.0
#include "export/SqlQuery.h"

#include "data/RecordClassifier.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace lindrel {
namespace {

// Writes the layout's bytes in the statement's encoding: as they stand for
// SQLite, which compares bytes, and as UTF-8 for the engines that hold the
// data as Latin-1 characters.
void appendText(std::string& out, std::string_view text, SqlDialect dialect)
{
    if (dialect == SqlDialect::Sqlite) {
        out += text;
        return;
    }
    appendLatin1AsUtf8(out, text);
}

void appendIdentifier(std::string& out, std::string_view name, SqlDialect dialect)
{
    const char quote = dialect == SqlDialect::Spark ? '`' : '"';
    // Only SQLite takes an empty quoted name; PostgreSQL calls a column
    // without a name ?column?, and so does the statement for the others.
    if (name.empty() && dialect != SqlDialect::Sqlite)
        name = "?column?";
    std::string doubled;
    for (char c : name) {
        doubled += c;
        if (c == quote)
            doubled += c;
    }
    out += quote;
    appendText(out, doubled, dialect);
    out += quote;
}

void appendLiteral(std::string& out, std::string_view value, SqlDialect dialect)
{
    std::string escaped;
    for (char c : value) {
        // Spark reads a backslash in a literal as an escape.
        if (c == '\'' || (c == '\\' && dialect == SqlDialect::Spark))
            escaped += c == '\'' ? '\'' : '\\';
        escaped += c;
    }
    out += '\'';
    appendText(out, escaped, dialect);
    out += '\'';
}

// The characters that trimming removes, as the statement's source gives them
// in column b: SQLite and PostgreSQL trim by a set of characters, which SQLite
// ends at a zero byte and PostgreSQL's texts cannot hold.
std::string trimSet(SqlDialect dialect)
{
    std::string set;
    if (dialect == SqlDialect::Sqlite) {
        set = "char(";
        for (int c = 1; c <= 32; ++c)
            set += std::to_string(c) + (c < 32 ? ", " : ")");
    } else {
        static const char hex[] = "0123456789abcdef";
        set = "E'";
        for (int c = 1; c < 32; ++c) {
            set += "\\x";
            set += hex[c >> 4];
            set += hex[c & 15];
        }
        set += " '";
    }
    return set;
}

// The field of `width` characters from `start` (from 1), trimmed. The start is
// at least 1 and the width above 0.
void appendField(std::string& out, int64_t start, int64_t width, SqlDialect dialect)
{
    const std::string cut =
        "substr(l, " + std::to_string(start) + ", " + std::to_string(width) + ")";
    switch (dialect) {
    case SqlDialect::Sqlite:
        out += "trim(" + cut + ", b)";
        break;
    case SqlDialect::Postgres:
        out += "btrim(" + cut + ", b)";
        break;
    case SqlDialect::DuckDb:
        out += "regexp_replace(" + cut + ", '^[\\x00-\\x20]+|[\\x00-\\x20]+$', '', 'g')";
        break;
    case SqlDialect::Spark:
        out += "regexp_replace(" + cut + ", '^[\\\\x00-\\\\x20]+|[\\\\x00-\\\\x20]+$', '')";
        break;
    }
}

// The lines as the statement reads them, in column l: a missing text is an
// empty line, and SQLite cuts bytes, not characters.
std::string source(const SqlQueryOptions& options)
{
    std::string column, table;
    appendIdentifier(column, options.column, options.dialect);
    appendIdentifier(table, options.table, options.dialect);
    std::string line = "coalesce(" + column + ", '')";
    if (options.dialect == SqlDialect::Sqlite)
        line = "CAST(" + line + " AS BLOB)";
    std::string columns = line + " AS l";
    if (options.dialect == SqlDialect::Sqlite || options.dialect == SqlDialect::Postgres)
        columns += ", " + trimSet(options.dialect) + " AS b";
    return "(SELECT " + columns + " FROM " + table + ") AS t";
}

} // namespace

std::optional<SqlDialect> sqlDialectNamed(std::string_view name)
{
    if (name == "sqlite")
        return SqlDialect::Sqlite;
    if (name == "duckdb")
        return SqlDialect::DuckDb;
    if (name == "postgres")
        return SqlDialect::Postgres;
    if (name == "spark")
        return SqlDialect::Spark;
    return std::nullopt;
}

std::string sqlQuery(const CheckedLayout& layout, size_t recordType, const SqlQueryOptions& options)
{
    const SqlDialect dialect = options.dialect;

    // Classification: one WHEN for each record type that can match, in order.
    const RecordClassifier classifier(layout);
    std::string whens;
    for (size_t i = 0; i < classifier.plans().size(); ++i) {
        const RecordClassifier::Plan& plan = classifier.plans()[i];
        if (plan.kind == RecordClassifier::Plan::Kind::Fail)
            throw Error(plan.value);
        if (plan.kind == RecordClassifier::Plan::Kind::Never)
            continue;
        const std::string then = " THEN " + std::to_string(i + 1) + "\n";
        if (plan.kind == RecordClassifier::Plan::Kind::Always) {
            whens += "    WHEN 1 = 1" + then;
            break;
        }
        if (plan.width <= 0) {
            // The field is always empty: the record type takes every line
            // left, or none.
            if (plan.value.empty()) {
                whens += "    WHEN 1 = 1" + then;
                break;
            }
            continue;
        }
        whens += "    WHEN ";
        appendField(whens, std::max<int64_t>(plan.start, 1), plan.width, dialect);
        whens += " = ";
        appendLiteral(whens, plan.value, dialect);
        whens += then;
    }

    if (recordType >= layout.recordTypeCount())
        throw std::out_of_range("record type");
    layout.requireWidths(recordType);
    const std::vector<CheckedLayout::Field>& fields = layout.fields(recordType);
    if (fields.empty())
        throw Error(std::string(msg::kNoExportedFields));

    std::string out = "SELECT\n";
    for (size_t j = 0; j < fields.size(); ++j) {
        const CheckedLayout::Field& f = fields[j];
        out += "  ";
        if (f.width == 0)
            out += "''";
        else
            appendField(out, static_cast<int64_t>(f.start) + 1, static_cast<int64_t>(f.width),
                        dialect);
        out += " AS ";
        appendIdentifier(out, f.name, dialect);
        out += j + 1 < fields.size() ? ",\n" : "\n";
    }
    out += "FROM " + source(options);
    const std::string k = std::to_string(recordType + 1);
    if (!whens.empty())
        out += "\nWHERE CASE\n" + whens + "    ELSE 1\n  END = " + k;
    else if (recordType != 0)
        out += "\nWHERE 1 = 0";
    out += ";\n";
    return out;
}

} // namespace lindrel
