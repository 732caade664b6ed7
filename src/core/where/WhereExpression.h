// SPDX-License-Identifier: Apache-2.0
#pragma once

// A where-expression: a selection of records by the values of their fields,
// such as  AMOUNT > 10000 and STATUS in ('R', 'S'). It is read once
// (parseWhere), bound to a layout once (bindWhere), then tested on each record
// with no allocation once the caller's scratch has grown.

#include "mainframe/CheckedLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// What an expression says of a record: SQL's three values, where Unknown
// stands for a comparison with a missing value.
enum class Truth : uint8_t { False, True, Unknown };

// Why an expression was refused: the message a user reads, and the character
// (counted from 1, in characters of the UTF-8 text) it points at.
struct WhereProblem {
    std::string message;
    size_t position = 1;
};

// What parseWhere and bindWhere return: the value, or the problem.
template <class T> struct WhereResult {
    std::optional<T> value;
    WhereProblem problem;
    explicit operator bool() const { return value.has_value(); }
};

// An exact decimal number as the expression reads and compares it: digits
// without leading zeros before the point, without trailing zeros after it,
// and a sign that is never set on zero.
struct DecimalText {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
};

// Reads `text` (blanks around it allowed) as an optional sign, digits and an
// optional point with digits; false for anything else, or for no digits.
bool readDecimal(std::string_view text, DecimalText& out);

// -1, 0 or 1 as a is below, equal to or above b.
int compareDecimals(const DecimalText& a, const DecimalText& b);

// A value written in an expression: a number or a text in single quotes.
struct WhereLiteral {
    bool isNumber = false;
    std::string text;    // the text, or the number as written, with '+' dropped
    size_t position = 1; // its first character, from 1
};

// One node of an expression: an operator over the nodes below it, or a test
// of one field.
struct WhereNode {
    enum class Kind : uint8_t {
        And,
        Or,
        Not,
        Compare,    // field op literal
        In,         // field in (literals)
        Contains,   // field contains literal
        StartsWith, // field starts with literal
        EndsWith,   // field ends with literal
        IsEmpty,
        IsInvalid,
    };
    enum class Op : uint8_t { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    Kind kind = Kind::Compare;
    Op op = Op::Equal;
    int left = -1;     // And, Or, Not: the operand (index into nodes)
    int right = -1;    // And, Or
    std::string field; // a field test's name, as written, quotes taken off
    size_t fieldPosition = 1;
    std::vector<WhereLiteral> literals; // one, or In's list
};

// An expression as read, its nodes in a tree whose root is the last node.
class WhereExpression {
  public:
    const std::vector<WhereNode>& nodes() const { return nodes_; }
    int root() const { return static_cast<int>(nodes_.size()) - 1; }

  private:
    friend class WhereParser;
    std::vector<WhereNode> nodes_;
};

// Reads an expression. The grammar, keywords in any letter case:
//   expr    := term { or term };  term := factor { and factor }
//   factor  := not factor | ( expr ) | test
//   test    := NAME op VALUE | NAME [not] in ( VALUE {, VALUE} )
//            | NAME contains VALUE | NAME starts with VALUE | NAME ends with VALUE
//            | NAME is [not] empty | NAME is [not] invalid
//   op      := = | <> | != | < | <= | > | >=
// A NAME is a field name as the layout writes it, in double quotes when it
// holds blanks or operator characters ("" for a quote in it); bare, it may
// end in a subscript such as QTY(2) or QTY(1,2). A VALUE is a number such as
// -12.5 or a text in single quotes ('it''s'). Refuses with
// "Cannot read the expression at character <n>: <reason>" at the place where
// reading stopped.
WhereResult<WhereExpression> parseWhere(std::string_view text);

// Room for a value decoded through the layout, reused record after record so
// that a test allocates nothing once it has grown: one for each thread.
struct WhereScratch {
    std::string value;
};

// An expression bound to a layout: each field test points at the field of its
// name in each record type (the first field row whose trimmed name is the
// test's, trimmed too; letter case counts), or at none when the record type
// has no such field. Read-only once bound: threads share it, each with a
// scratch of its own.
class WhereFilter {
  public:
    // What `record`, of record type `recordType`, gives. A field test is
    // Unknown when the record type lacks the field, or (except for is empty
    // and is invalid) when its value is empty or invalid. An N field, or one
    // with a numeric picture, compares as an exact decimal number; other
    // fields as their trimmed text (bytes of UTF-8, so code point order).
    // A record type beyond the layout's (a record that matches none) is
    // tested as record type 0. `scratch` is the caller's, one a thread.
    Truth test(size_t recordType, std::string_view record, WhereScratch& scratch) const;
    // True when test() answers True.
    bool selects(size_t recordType, std::string_view record, WhereScratch& scratch) const
    {
        return test(recordType, record, scratch) == Truth::True;
    }
    const WhereExpression& expression() const { return expression_; }
    // The layout it is bound to.
    const CheckedLayout& layout() const { return *layout_; }
    // The field (an index into layout().fields(k)) that node `node` tests in
    // record type k, or -1 when k has none of its name or the node is no
    // field test.
    int fieldOf(size_t recordType, size_t node) const
    {
        return leaves_[recordType * expression_.nodes().size() + node].field;
    }

  private:
    friend WhereResult<WhereFilter> bindWhere(const WhereExpression&, const CheckedLayout&);
    // How a field test reads its field in one record type, worked out once.
    struct Leaf {
        enum class Reader : uint8_t {
            Missing,       // the record type has no such field
            PlainText,     // the bytes as they stand, trimmed
            PlainNumber,   // digits as they stand, the point put in at `split`
            PictureNumber, // a numeric picture that writeNumber reads
            Decoded,       // through the layout's value()
        };
        Reader reader = Reader::Missing;
        bool numeric = false;
        int field = -1;
        uint64_t start = 0;
        uint64_t width = 0;
        uint64_t split = 0; // PlainNumber: where the decimals begin
        const Picture* picture = nullptr;
    };
    Truth eval(int node, size_t recordType, std::string_view record, WhereScratch& scratch) const;
    Truth testField(const WhereNode& node, size_t index, const Leaf& leaf, size_t recordType,
                    std::string_view record, WhereScratch& scratch) const;

    WhereExpression expression_;
    const CheckedLayout* layout_ = nullptr;
    bool ebcdic_ = false;
    std::vector<Leaf> leaves_; // record type * node count + node
    // The number literals of each node, read once, as owned digits.
    struct Number {
        bool negative = false;
        std::string whole;
        std::string fraction;
        DecimalText view() const { return {negative, whole, fraction}; }
    };
    std::vector<std::vector<Number>> numbers_;
};

// Binds `expression` to `layout`, which must outlive the answer. Refuses,
// pointing at the name, with `No field "<name>" in the layout` for a name no
// record type has; pointing at the value, with `Field "<name>" holds text:
// write the value in single quotes` for a number compared with a C or D field
// and `Field "<name>" holds numbers: write the value without quotes` for a
// text compared with an N field; `Field "<name>" holds numbers: contains,
// starts with and ends with take a text field` for those three on an N field.
// Each record type that has the name is checked.
WhereResult<WhereFilter> bindWhere(const WhereExpression& expression, const CheckedLayout& layout);

} // namespace lindrel
