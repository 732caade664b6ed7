// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mainframe/CheckedLayout.h"
#include "where/WhereExpression.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// The database engines that a layout can be written for.
enum class SqlDialect { Sqlite, DuckDb, Postgres, Spark };

// The dialect of a name given on the command line ("sqlite", "duckdb",
// "postgres", "spark"); empty for any other name.
std::optional<SqlDialect> sqlDialectNamed(std::string_view name);

struct SqlQueryOptions {
    SqlDialect dialect = SqlDialect::Sqlite;
    std::string table = "lines"; // one row for each line of a data file
    std::string column = "line"; // the line's text, without its line end
    // A selection of the record type's lines, bound to a layout of text
    // lines whose record types are those given to sqlQuery; none takes them
    // all.
    const WhereFilter* where = nullptr;
};

// One SELECT statement over `options.table` that gives the rows and columns
// that the CSV export of record type `recordType` (from 0, below the number
// of record types) gives for the same lines: the lines that classification
// assigns to that record type (the first record type whose condition matches,
// the first record type for a line that matches none), written as one CASE
// expression; one column for each field row with a width, named by the
// trimmed field name, holding the field's characters clipped at the end of
// the line and trimmed of every character whose code is 32 or below. An empty
// name is written "?column?" for the engines other than SQLite, which refuse
// an empty quoted name.
// Positions are byte positions in SQLite; the other engines count
// characters, which are the bytes of a file read as Latin-1. Texts of the
// layout go into the statement as bytes for SQLite and as UTF-8 (from
// Latin-1) for the others.
//
// With a where-expression, the statement takes only the lines it selects, as
// lindrel-cli export --where does, SQL's NULL standing for an empty or
// invalid value and for a field the record type does not have: a C or D
// field is its trimmed text, compared in code point order (COLLATE "C" for
// PostgreSQL); an N field is its trimmed text with the layout's decimal
// point put in, NULL unless it reads as a number, compared as a NUMERIC in
// SQLite (exact for whole numbers, a double beyond them), as a NUMERIC in
// PostgreSQL and as a DECIMAL(38,18) in DuckDB and Spark.
//
// Throws Error with the conversion error ("'<w>' is not a valid integer
// value") for a width that classification reads or that an exported field
// has: first the record types' conditions in their order, then the exported
// fields in row order. Throws Error(msg::kNoExportedFields) when the record
// type has no field row with a width, as a statement needs a column.
// `layout` is one of text lines (it neither decodes nor frames records).
std::string sqlQuery(const CheckedLayout& layout, size_t recordType,
                     const SqlQueryOptions& options);

} // namespace lindrel
