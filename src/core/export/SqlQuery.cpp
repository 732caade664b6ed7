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
    // SQLite gets the layout's bytes unconverted because source() casts the lines to BLOB, so that
    // both sides are bytes.
    if (dialect == SqlDialect::Sqlite) {
        out += text;
        return;
    }
    appendLatin1AsUtf8(out, text);
}

void appendIdentifier(std::string& out, std::string_view name, SqlDialect dialect)
{
    // Spark quotes names with backticks; in the others a double quote does it.
    const char quote = dialect == SqlDialect::Spark ? '`' : '"';
    // Only SQLite takes an empty quoted name; PostgreSQL calls a column
    // without a name ?column?, and so does the statement for the others.
    if (name.empty() && dialect != SqlDialect::Sqlite)
        name = "?column?";
    std::string doubled;
    for (char c : name) {
        doubled += c;
        // A quote inside the name is doubled, or it would end the name early: a"b is written
        // "a""b". This is done before the conversion to UTF-8, which leaves ASCII characters as
        // they are.
        if (c == quote)
            doubled += c;
    }
    out += quote;
    appendText(out, doubled, dialect);
    out += quote;
}

// Writes `value` between single quotes with each quote in it doubled. For Spark a backslash is
// doubled as well: a\b is written 'a\\b'.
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
        // A call of SQLite's char() with the codes 1 to 32, which gives a text of these characters
        // without any control character in the statement.
        set = "char(";
        for (int c = 1; c <= 32; ++c)
            set += std::to_string(c) + (c < 32 ? ", " : ")");
    } else {
        static const char hex[] = "0123456789abcdef";
        set = "E'";
        // Each code gets two hex digits, the most that \x reads, so what follows is not taken into
        // the escape. Code 32 is added as a plain space.
        for (int c = 1; c < 32; ++c) {
            set += "\\x";
            set += hex[c >> 4];
            set += hex[c & 15];
        }
        set += " '";
    }
    return set;
}

// `text` trimmed of the characters of code 32 or below.
void appendTrimmed(std::string& out, const std::string& cut, SqlDialect dialect)
{
    // The first two name column b, which source() supplies for exactly these dialects; the other
    // two carry the set in the pattern. A new dialect needs a case here and must agree with
    // source().
    switch (dialect) {
    case SqlDialect::Sqlite:
        out += "trim(" + cut + ", b)";
        break;
    case SqlDialect::Postgres:
        out += "btrim(" + cut + ", b)";
        break;
    case SqlDialect::DuckDb:
        // The 'g' makes DuckDB replace every match; without it only the first run would go, and "
        // A  " would keep its trailing spaces.
        out += "regexp_replace(" + cut + ", '^[\\x00-\\x20]+|[\\x00-\\x20]+$', '', 'g')";
        break;
    case SqlDialect::Spark:
        // The backslashes are doubled twice, once for C++ and once for Spark's literal, so that
        // the regular expression itself sees \x00. Spark replaces all matches without a flag.
        out += "regexp_replace(" + cut + ", '^[\\\\x00-\\\\x20]+|[\\\\x00-\\\\x20]+$', '')";
        break;
    }
}

// The field of `width` characters from `start` (from 1), trimmed. The start is
// at least 1 and the width above 0.
void appendField(std::string& out, int64_t start, int64_t width, SqlDialect dialect)
{
    appendTrimmed(out, "substr(l, " + std::to_string(start) + ", " + std::to_string(width) + ")",
                  dialect);
}

std::string trimmed(const std::string& cut, SqlDialect dialect)
{
    std::string out;
    appendTrimmed(out, cut, dialect);
    return out;
}

// Writes a where-expression as the condition of a WHERE clause over the lines
// of one record type, with SQL's NULL where the program's test is unknown.
class WhereWriter {
  public:
    WhereWriter(const WhereFilter& where, size_t recordType, SqlDialect dialect)
        : where_(where), recordType_(recordType), dialect_(dialect)
    {
    }

    // Walks the expression's tree from node `index`. Each AND, OR and NOT is put in parentheses,
    // so the tree's grouping survives whatever the engine's precedence is: (a OR b) AND c stays
    // so.
    void append(std::string& out, int index) const
    {
        const WhereNode& node = where_.expression().nodes()[static_cast<size_t>(index)];
        switch (node.kind) {
        case WhereNode::Kind::And:
        case WhereNode::Kind::Or:
            out += '(';
            append(out, node.left);
            out += node.kind == WhereNode::Kind::And ? " AND " : " OR ";
            append(out, node.right);
            out += ')';
            return;
        case WhereNode::Kind::Not:
            out += "(NOT ";
            append(out, node.left);
            out += ')';
            return;
        default:
            // All other kinds test a field. The index goes along because the field is looked up by
            // node and record type, not stored in the node.
            appendTest(out, node, static_cast<size_t>(index));
        }
    }

  private:
    // SQLite takes the integers 1 and 0 as truth values; the others get a real boolean.
    std::string truth(bool value) const
    {
        if (dialect_ == SqlDialect::Sqlite)
            return value ? "1" : "0";
        return value ? "TRUE" : "FALSE";
    }

    std::string literal(const WhereLiteral& l) const
    {
        std::string out;
        if (!l.isNumber) {
            appendLiteral(out, l.text, dialect_);
            return out;
        }
        // A number is put together anew from its parts rather than copied, so that it has a form
        // SQL reads: ".5" becomes 0.5, and a plus sign or a point without digits after it is
        // dropped.
        DecimalText d;
        readDecimal(l.text, d);
        if (d.negative)
            out += '-';
        out += d.whole.empty() ? std::string_view("0") : d.whole;
        if (!d.fraction.empty()) {
            out += '.';
            out += d.fraction;
        }
        return out;
    }

    // A sign, then digits with a point among them or after them, or a point
    // and digits: the numbers that the program reads.
    static constexpr const char* kNumberPattern = "[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)";

    // Whether the text of an N field, read by the layout's rules, is a number.
    std::string numberValid(const std::string& text) const
    {
        switch (dialect_) {
        case SqlDialect::Sqlite:
            // GLOB has no repetition, so four tests stand in for the pattern: no character but
            // digits, signs and points; at least one digit; no sign after the first character; no
            // second point. "-5" passes, "1-2" fails the third and "1.2.3" the last.
            return "(" + text + " NOT GLOB '*[^0-9.+-]*' AND " + text + " GLOB '*[0-9]*' AND " +
                   text + " NOT GLOB '?*[+-]*' AND " + text + " NOT GLOB '*.*.*')";
        case SqlDialect::Postgres:
            return "(" + text + " ~ '^" + kNumberPattern + "$')";
        case SqlDialect::DuckDb:
            // regexp_full_match tests the whole text by itself, so the pattern needs no ^ and $
            // here.
            return "regexp_full_match(" + text + ", '" + kNumberPattern + "')";
        case SqlDialect::Spark:
            return "(" + text + " rlike '^" + kNumberPattern + "$')";
        }
        return {};
    }

    // The CASE has no ELSE, so text that is no number gives NULL and any comparison with it is
    // unknown. The test must guard the cast: SQLite would turn 'abc' into 0, and PostgreSQL would
    // stop the query with an error.
    std::string numberOf(const std::string& text) const
    {
        const std::string valid = numberValid(text);
        switch (dialect_) {
        case SqlDialect::Sqlite:
        case SqlDialect::Postgres:
            return "CASE WHEN " + valid + " THEN CAST(" + text + " AS NUMERIC) END";
        case SqlDialect::DuckDb:
            // DECIMAL(38, 18) leaves 20 digits before the point; a longer number makes TRY_CAST
            // give NULL where a plain cast would fail.
            return "CASE WHEN " + valid + " THEN TRY_CAST(" + text + " AS DECIMAL(38, 18)) END";
        case SqlDialect::Spark:
            return "CASE WHEN " + valid + " THEN CAST(" + text + " AS DECIMAL(38, 18)) END";
        }
        return {};
    }

    // The position of `needle` in `haystack`, counted from 1, and 0 when it is not there. The
    // functions differ in name but take their arguments in the same order.
    std::string find(const std::string& haystack, const std::string& needle) const
    {
        return std::string(dialect_ == SqlDialect::Postgres ? "strpos(" : "instr(") + haystack +
               ", " + needle + ")";
    }

    void appendTest(std::string& out, const WhereNode& node, size_t index) const
    {
        // A record type without the field makes the test unknown. NULL, unlike false, stays
        // unknown under a NOT, so the line is not selected by negating the test either.
        const int field = where_.fieldOf(recordType_, index);
        if (field < 0) {
            out += dialect_ == SqlDialect::Sqlite ? "NULL" : "CAST(NULL AS BOOLEAN)";
            return;
        }
        const CheckedLayout::Field& f =
            where_.layout().fields(recordType_)[static_cast<size_t>(field)];
        if (f.width == 0) {
            // A field of no width is always empty.
            out += node.kind == WhereNode::Kind::IsEmpty     ? truth(true)
                   : node.kind == WhereNode::Kind::IsInvalid ? truth(false)
                   : dialect_ == SqlDialect::Sqlite          ? "NULL"
                                                             : "CAST(NULL AS BOOLEAN)";
            return;
        }
        // f.start counts from 0 and substr from 1.
        const std::string raw =
            "substr(l, " + std::to_string(f.start + 1) + ", " + std::to_string(f.width) + ")";
        const std::string whole = trimmed(raw, dialect_);
        const bool numeric = f.type == 'N';
        std::string text = whole; // the value's text, trimmed
        // An N field with decimals may hold its digits without a point. With width 5 and 2
        // decimals, split is 3, so "12345" is read as "123" and "45" and becomes 123.45. When the
        // decimals take up the whole width there is no head to split off, and the text is read as
        // it stands.
        if (numeric && f.decimals > 0 && static_cast<uint64_t>(f.decimals) < f.width) {
            const uint64_t split = f.width - static_cast<uint64_t>(f.decimals);
            const std::string head =
                "substr(l, " + std::to_string(f.start + 1) + ", " + std::to_string(split) + ")";
            const std::string tail = "substr(l, " + std::to_string(f.start + split + 1) + ", " +
                                     std::to_string(f.decimals) + ")";
            // The order matters: a point in the data overrules the layout's decimals, then blank
            // decimals leave the head alone ("123  " is 123), and only then is a point put in.
            text = "CASE WHEN " + find(raw, "'.'") + " > 0 THEN " + whole + " WHEN " +
                   trimmed(tail, dialect_) + " = '' THEN " + trimmed(head, dialect_) + " ELSE " +
                   trimmed(head + " || '.' || " + tail, dialect_) + " END";
        }
        // Looks at the whole field, not the text with its point put in. The answer is true or
        // false, not NULL, as source() has replaced missing lines with empty ones.
        if (node.kind == WhereNode::Kind::IsEmpty) {
            out += "(" + whole + " = '')";
            return;
        }
        // Empty is not invalid, hence the first half of the test; a text field has nothing to
        // violate, so the answer for it is false.
        if (node.kind == WhereNode::Kind::IsInvalid) {
            out +=
                numeric ? "(" + whole + " <> '' AND NOT " + numberValid(text) + ")" : truth(false);
            return;
        }
        // Makes an empty field NULL, so that the tests below are unknown for it: NULLIF does so
        // for text, and for numbers the validity test does, as it requires a digit.
        std::string value = numeric ? "(" : "NULLIF(";
        value += numeric ? numberOf(text) : text;
        value += numeric ? ")" : ", '')";
        // The C collation orders PostgreSQL's texts by their bytes; the database's own locale
        // could sort "a" before "B".
        const std::string collate =
            dialect_ == SqlDialect::Postgres && !numeric ? " COLLATE \"C\"" : "";
        const std::string first = node.literals.empty() ? std::string() : literal(node.literals[0]);
        // Indexed by node.op, so the order must stay that of the enumerators.
        static const char* const ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
        switch (node.kind) {
        case WhereNode::Kind::Compare:
            out += "(" + value + collate + ops[static_cast<int>(node.op)] + first + ")";
            return;
        case WhereNode::Kind::In:
            out += "(" + value + " IN (";
            for (size_t i = 0; i < node.literals.size(); ++i)
                out += (i ? ", " : "") + literal(node.literals[i]);
            out += "))";
            return;
        case WhereNode::Kind::Contains:
            out += "(" + find(value, first) + " > 0)";
            return;
        case WhereNode::Kind::StartsWith:
            // The engine measures the literal itself, so its length is in the same units that
            // substr counts in.
            out += "(substr(" + value + ", 1, length(" + first + ")) = " + first + ")";
            return;
        case WhereNode::Kind::EndsWith:
            // Without the length test a value shorter than the literal would ask for a start below
            // 1: for one character against three, 1 - 3 + 1 = -1, a position the engines read
            // differently.
            out += "(length(" + value + ") >= length(" + first + ") AND substr(" + value +
                   ", length(" + value + ") - length(" + first + ") + 1) = " + first + ")";
            return;
        default:
            return;
        }
    }

    const WhereFilter& where_;
    size_t recordType_;
    SqlDialect dialect_;
};

// The lines as the statement reads them, in column l: a missing text is an
// empty line, and SQLite cuts bytes, not characters.
std::string source(const SqlQueryOptions& options)
{
    // Each name is quoted as a single identifier, so a point in the table's name is part of the
    // name and does not separate a schema from a table.
    std::string column, table;
    appendIdentifier(column, options.column, options.dialect);
    appendIdentifier(table, options.table, options.dialect);
    std::string line = "coalesce(" + column + ", '')";
    if (options.dialect == SqlDialect::Sqlite)
        line = "CAST(" + line + " AS BLOB)";
    // The aliases l and b are fixed names that the substr and trim calls elsewhere rely on; b is
    // added just for the dialects whose trim takes a set of characters.
    std::string columns = line + " AS l";
    if (options.dialect == SqlDialect::Sqlite || options.dialect == SqlDialect::Postgres)
        columns += ", " + trimSet(options.dialect) + " AS b";
    return "(SELECT " + columns + " FROM " + table + ") AS t";
}

} // namespace

std::optional<SqlDialect> sqlDialectNamed(std::string_view name)
{
    // The names match exactly, in lower case; anything else gives nothing, which the caller has to
    // handle.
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

// Builds the statement in parts: the WHENs that tell record types apart, the column list of the
// wanted type, the source, and a WHERE that joins the classification with the user's condition.
std::string sqlQuery(const CheckedLayout& layout, size_t recordType, const SqlQueryOptions& options)
{
    const SqlDialect dialect = options.dialect;

    // Classification: one WHEN for each record type that can match, in order.
    const RecordClassifier classifier(layout);
    std::string whens;
    // Plan i belongs to record type i, which the CASE answers as i + 1. CASE takes the first WHEN
    // that holds, so the order of the plans is what decides between types that match the same
    // line.
    for (size_t i = 0; i < classifier.plans().size(); ++i) {
        const RecordClassifier::Plan& plan = classifier.plans()[i];
        // A failing plan stops the query only when the loop reaches it; behind a plan that takes
        // every line it plays no part.
        if (plan.kind == RecordClassifier::Plan::Kind::Fail)
            throw Error(plan.value);
        if (plan.kind == RecordClassifier::Plan::Kind::Never)
            continue;
        const std::string then = " THEN " + std::to_string(i + 1) + "\n";
        if (plan.kind == RecordClassifier::Plan::Kind::Always) {
            whens += "    WHEN 1 = 1" + then;
            // No line gets past this WHEN, so later plans could not match and are not written.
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
        // A start below 1 is raised to 1, as appendField requires, and the width keeps its value.
        appendField(whens, std::max<int64_t>(plan.start, 1), plan.width, dialect);
        whens += " = ";
        appendLiteral(whens, plan.value, dialect);
        whens += then;
    }

    // The index must be checked before requireWidths() and fields() use it.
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
        // SQL needs an expression for the column even when the field has no width; an empty text
        // keeps it in its place.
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
    // Numbered from 1, like the answers of the CASE.
    const std::string k = std::to_string(recordType + 1);
    std::string selection;
    if (options.where) {
        // Only the wanted record type's fields are used here, since the classification beside it
        // already limits the lines to that type.
        WhereWriter(*options.where, recordType, dialect)
            .append(selection, options.where->expression().root());
    }
    // ELSE 1 gives a line that no WHEN takes to the first record type. For the type at index 2 the
    // test ends in END = 3. Without any WHEN all lines belong to the first type, so any other
    // selects nothing through 1 = 0, and the first needs no classification.
    if (!whens.empty())
        out += "\nWHERE CASE\n" + whens + "    ELSE 1\n  END = " + k;
    else if (recordType != 0)
        out += "\nWHERE 1 = 0";
    // The condition opens the WHERE only in the one case where none was written above: no WHENs
    // and the first record type. Otherwise it is joined with AND, which is sound since a top-level
    // OR comes in its own parentheses.
    if (!selection.empty())
        out += (whens.empty() && recordType == 0 ? "\nWHERE " : "\n  AND ") + selection;
    out += ";\n";
    return out;
}

} // namespace lindrel
