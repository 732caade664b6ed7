// SPDX-License-Identifier: Apache-2.0
#include "where/WhereExpression.h"

#include "mainframe/FieldDecoder.h"
#include "text/Text.h"

#include <algorithm>
#include <cstring>

namespace lindrel {

// Turns a filter such as `QTY > 5 and not NAME is empty` into a test that runs over records.
// WhereParser builds a tree of nodes from the text, bindWhere looks its field names up in a layout
// and chooses for each how its bytes are read, and WhereFilter::test walks the tree for each
// record. The answer is True, False or Unknown, the last when a field has no value to compare.
// Numbers stay strings of digits throughout, so nothing is rounded. A bound filter points into its
// layout, which must outlive it.
bool readDecimal(std::string_view text, DecimalText& out)
{
    // The results are views into the caller's bytes, so `text` must live as long as `out` is used.
    // " -007.50 " gives negative, whole "7" and fraction "5".
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Without a point, find gives npos and the whole part takes all the text. A second point stays
    // in the fraction, where the digit check refuses it, as in "1.2.3".
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // "5." and ".5" are numbers, but "", "-" and "." are not. This has to come before the zeros
    // are taken off, since "0" also ends with both parts empty.
    if (whole.empty() && fraction.empty())
        return false;
    for (std::string_view part : {whole, fraction}) {
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
        }
    }
    // compareDecimals takes the longer whole part for the larger number, which holds only without
    // leading zeros: "007" must not beat "12".
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // Zero carries no sign, so that "-0.00" and "0" compare equal.
    out.negative = negative && !(whole.empty() && fraction.empty());
    out.whole = whole;
    out.fraction = fraction;
    return true;
}

namespace {

// -1, 0 or 1 as the digits of a order before, with or after those of b: a
// loop for the few digits of a field, where a call to memcmp costs more.
int compareDigits(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    // When one run begins the other, the shorter comes first: "5" before "51", as 0.5 is below
    // 0.51.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// Both numbers must be in the form readDecimal leaves: no zeros at the outer ends and no sign on
// zero. For -12.5 and -12.25 the whole parts tie, "5" comes after "25" and gives 1, and the sign
// turns that into -1.
int compareDecimals(const DecimalText& a, const DecimalText& b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    // Magnitudes, turned round below for two negative numbers.
    int order = 0;
    // Without leading zeros, more digits mean a larger magnitude: "100" is above "99" though its
    // first digit is smaller.
    if (a.whole.size() != b.whole.size()) {
        order = a.whole.size() < b.whole.size() ? -1 : 1;
    } else if (const int c = compareDigits(a.whole, b.whole); c != 0) {
        order = c;
    } else {
        // Without trailing zeros, the fractions order as their digits do.
        order = compareDigits(a.fraction, b.fraction);
    }
    return a.negative ? -order : order;
}

namespace {

// Bytes from 0x80 up belong to names, which keeps letters beyond ASCII whole within a word. The
// parameter is unsigned for that comparison, so callers cast their char first.
bool isNameByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '#' || c == '@' || c == '$' || c >= 0x80;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only `a` is folded, and only its ASCII letters, so `keyword` must be given in lower case: "AND"
// matches "and".
bool sameWord(std::string_view a, std::string_view keyword)
{
    if (a.size() != keyword.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i])
            return false;
    }
    return true;
}

// The character, from 1, at byte `offset` of `text`.
size_t characterAt(std::string_view text, size_t offset)
{
    // Counts the bytes before `offset` that are not UTF-8 continuation bytes. In "é = 1" the
    // equals sign is at byte 3, yet it is character 3 counted from 1, because é takes two bytes.
    size_t n = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

// A Word may be a keyword or a field name, and the parser decides by where it stands. A Name comes
// from double quotes and is never taken for a keyword, so a field called "or" can still be
// written.
struct Token {
    enum class Kind { End, Word, Name, Text, Number, Symbol } kind = Kind::End;
    std::string text; // a word or name as written, a text unquoted, a number, a symbol
    size_t offset = 0;
};

} // namespace

// Reads an expression by recursive descent over its tokens, one token ahead.
class WhereParser {
  public:
    explicit WhereParser(std::string_view text) : text_(text) {}

    // Serves for one call, since the expression is moved out at the end. The first advance() loads
    // the token that the grammar methods expect: each starts at its first token and, on success,
    // leaves the one after its last in token_.
    WhereResult<WhereExpression> parse()
    {
        WhereResult<WhereExpression> result;
        if (!advance())
            return fail(result);
        if (token_.kind == Token::Kind::End) {
            fault("the expression is empty");
            return fail(result);
        }
        if (orExpr() < 0)
            return fail(result);
        // orExpr stops at the first token it cannot use. In `A = 1 B = 2` that is B, which would
        // otherwise be dropped without a word.
        if (token_.kind != Token::Kind::End) {
            fault("expected and, or or the end of the expression");
            return fail(result);
        }
        result.value = std::move(expression_);
        return result;
    }

  private:
    // Fills in the problem and moves the caller's `result` out, so that object is spent
    // afterwards. The byte offset becomes a character number only here, as the text has to be
    // walked for it.
    WhereResult<WhereExpression> fail(WhereResult<WhereExpression>& result)
    {
        result.problem.position = characterAt(text_, problemOffset_);
        result.problem.message = "Cannot read the expression at character " +
                                 std::to_string(result.problem.position) + ": " + problem_;
        return std::move(result);
    }

    // Notes the first problem at the current token; answers -1 or false.
    int fault(std::string reason) { return faultAt(token_.offset, std::move(reason)); }
    // The first problem wins, so a later one found on the way out cannot hide the cause. An empty
    // problem_ stands for none yet, which is why a reason must not be empty. The -1 lets methods
    // that answer a node index return the fault directly.
    int faultAt(size_t offset, std::string reason)
    {
        if (problem_.empty()) {
            problem_ = std::move(reason);
            problemOffset_ = offset;
        }
        return -1;
    }

    bool isWord(std::string_view keyword) const
    {
        return token_.kind == Token::Kind::Word && sameWord(token_.text, keyword);
    }
    bool isSymbol(std::string_view symbol) const
    {
        return token_.kind == Token::Kind::Symbol && token_.text == symbol;
    }

    // Reads the next token into token_; false (with the problem noted) for
    // a character that begins none.
    bool advance()
    {
        // Works on a local position: pos_ moves on only when a token was read, while token_ is
        // replaced in either case.
        size_t i = pos_;
        while (i < text_.size() &&
               (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\n' || text_[i] == '\r'))
            ++i;
        token_ = Token{};
        token_.offset = i;
        // The kind is still End from the fresh token, and further calls at the end of the text
        // give End again.
        if (i >= text_.size()) {
            pos_ = i;
            return true;
        }
        const char c = text_[i];
        // A quote of the same kind is written twice inside the quotes: 'O''Brien' is read as
        // O'Brien. '' alone is an empty text.
        if (c == '\'' || c == '"') {
            token_.kind = c == '\'' ? Token::Kind::Text : Token::Kind::Name;
            size_t j = i + 1;
            for (;;) {
                if (j >= text_.size()) {
                    faultAt(i, c == '\'' ? "the text in single quotes has no closing quote"
                                         : "the name in double quotes has no closing quote");
                    return false;
                }
                if (text_[j] == c) {
                    if (j + 1 < text_.size() && text_[j + 1] == c) {
                        token_.text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                token_.text += text_[j++];
            }
            pos_ = j + 1;
            return true;
        }
        // A sign belongs to a number only when a digit or point follows at once, so `QTY > -5` is
        // read and `- 5` is refused. In `A-1` the sign never gets here, because the word has
        // already taken it.
        if (isDigit(c) || c == '.' ||
            ((c == '-' || c == '+') && i + 1 < text_.size() &&
             (isDigit(text_[i + 1]) || text_[i + 1] == '.'))) {
            size_t j = i + 1;
            // Takes every digit and point, so that a malformed number such as 1.2.3 is quoted in
            // full in the message.
            while (j < text_.size() && (isDigit(text_[j]) || text_[j] == '.'))
                ++j;
            // A name may begin with a digit (COBOL's 1ST-NAME): then it is a word.
            if (!(j < text_.size() && isNameByte(static_cast<unsigned char>(text_[j])) &&
                  isDigit(c))) {
                token_.kind = Token::Kind::Number;
                // The plus is left out of the token: "+5" is kept as "5".
                const size_t from = c == '+' ? i + 1 : i;
                token_.text.assign(text_.data() + from, j - from);
                // Only the answer matters here. It settles that a Number token is readable, which
                // bindWhere relies on when it reads the literal again.
                DecimalText check;
                if (!readDecimal(token_.text, check)) {
                    std::string reason(1, '\'');
                    reason.append(text_.substr(i, j - i));
                    reason += "' is not a number";
                    faultAt(i, std::move(reason));
                    return false;
                }
                pos_ = j;
                return true;
            }
        }
        // Reached also by a word that begins with a digit, which the number branch let through. A
        // hyphen cannot begin a name but may stand inside one, so CUST-NO is a single word.
        if (isNameByte(static_cast<unsigned char>(c)) && c != '-') {
            size_t j = i;
            while (j < text_.size() && isNameByte(static_cast<unsigned char>(text_[j])))
                ++j;
            const std::string_view word = text_.substr(i, j - i);
            // A subscript written against the name belongs to it: QTY(2), QTY(1,2).
            if (j < text_.size() && text_[j] == '(' && !sameWord(word, "in")) {
                // The brackets must hold digits and commas only, beginning and ending with a
                // digit. QTY(1,2) becomes one word, while for QTY(1,) or QTY(1, 2) `j` stays
                // behind the name and the bracket becomes a token of its own.
                size_t k = j + 1;
                bool digits = false;
                while (k < text_.size() && (isDigit(text_[k]) || (digits && text_[k] == ','))) {
                    digits = digits || isDigit(text_[k]);
                    ++k;
                }
                if (digits && k < text_.size() && text_[k] == ')' && isDigit(text_[k - 1]))
                    j = k + 1;
            }
            token_.kind = Token::Kind::Word;
            token_.text = std::string(text_.substr(i, j - i));
            pos_ = j;
            return true;
        }
        // These go before the single characters; otherwise `<=` would be read as `<` followed by a
        // stray `=`.
        static constexpr std::string_view kTwoCharacters[] = {"<>", "!=", "<=", ">="};
        for (std::string_view s : kTwoCharacters) {
            if (text_.substr(i, 2) == s) {
                token_.kind = Token::Kind::Symbol;
                token_.text = std::string(s);
                pos_ = i + 2;
                return true;
            }
        }
        if (std::strchr("=<>(),", c) != nullptr) {
            token_.kind = Token::Kind::Symbol;
            token_.text = std::string(1, c);
            pos_ = i + 1;
            return true;
        }
        std::string reason = "unexpected character '";
        reason.append(text_.substr(i, characterLength(i)));
        reason += '\'';
        faultAt(i, std::move(reason));
        return false;
    }

    // The length in bytes, at least 1: the byte at `i` and the continuation bytes that follow it.
    size_t characterLength(size_t i) const
    {
        size_t j = i + 1;
        while (j < text_.size() && (static_cast<unsigned char>(text_[j]) & 0xC0) == 0x80)
            ++j;
        return j - i;
    }

    // Nodes refer to each other by index, which stays good when the vector grows and moves them.
    // Children are added before their parent, so after a successful parse the last node is the top
    // of the tree.
    int add(WhereNode node)
    {
        expression_.nodes_.push_back(std::move(node));
        return static_cast<int>(expression_.nodes_.size()) - 1;
    }

    // `right` is -1 for Not, which has a single operand in `left`.
    int binary(WhereNode::Kind kind, int left, int right)
    {
        WhereNode node;
        node.kind = kind;
        node.left = left;
        node.right = right;
        return add(std::move(node));
    }

    // operand { word operand }, joined from the left by `kind`.
    int chain(WhereNode::Kind kind, const char* word, int (WhereParser::*operand)())
    {
        // `A or B or C` becomes Or(Or(A, B), C). A negative index means that a problem has been
        // noted, and it is handed up unchanged.
        int left = (this->*operand)();
        while (left >= 0 && isWord(word)) {
            if (!advance())
                return -1;
            const int right = (this->*operand)();
            if (right < 0)
                return -1;
            left = binary(kind, left, right);
        }
        return left;
    }

    // The loosest level: `a or b and c` is read as a or (b and c), because each operand is a whole
    // andExpr.
    int orExpr() { return chain(WhereNode::Kind::Or, "or", &WhereParser::andExpr); }

    int andExpr() { return chain(WhereNode::Kind::And, "and", &WhereParser::notExpr); }

    // Binds tighter than and: `not A = 1 and B = 2` negates the first test only. Calling itself
    // lets `not not A = 1` nest.
    int notExpr()
    {
        if (isWord("not")) {
            if (!advance())
                return -1;
            const int operand = notExpr();
            return operand < 0 ? -1 : binary(WhereNode::Kind::Not, operand, -1);
        }
        // Brackets make no node of their own; the index of what they hold is passed on, and the
        // nesting of the tree keeps the grouping.
        if (isSymbol("(")) {
            if (!advance())
                return -1;
            const int inner = orExpr();
            if (inner < 0)
                return -1;
            if (!isSymbol(")"))
                return fault("expected )");
            return advance() ? inner : -1;
        }
        return test();
    }

    // A value after an operator, into `out`.
    bool literal(WhereLiteral& out)
    {
        if (token_.kind != Token::Kind::Number && token_.kind != Token::Kind::Text) {
            fault("expected a number or a text in single quotes");
            return false;
        }
        // The quotes decide the type: 5 is a number and '5' a text, and bindWhere holds the field
        // to that.
        out.isNumber = token_.kind == Token::Kind::Number;
        out.text = token_.text;
        // Stored as a character number because bindWhere, which reports a literal of the wrong
        // type, has no expression text to count in.
        out.position = characterAt(text_, token_.offset);
        return advance();
    }

    // Reads one test: a field name, then a comparison, contains, starts with, ends with, is [not]
    // empty or invalid, or [not] in a list. Any word is accepted as the name, a keyword too. The
    // node joins the tree only once it is complete, so a failure leaves no half-filled one.
    int test()
    {
        if (token_.kind != Token::Kind::Word && token_.kind != Token::Kind::Name)
            return fault(token_.kind == Token::Kind::End
                             ? "expected a field name, not the end of the expression"
                             : "expected a field name");
        WhereNode node;
        node.field = token_.text;
        node.fieldPosition = characterAt(text_, token_.offset);
        if (!advance())
            return -1;
        // Set by `is not` and `not in`, which have no node kind of their own: the plain test is
        // wrapped in a Not at the end.
        bool negated = false;
        // Brackets and commas are symbols but no operators; after a field name they fall through
        // to the message at the end.
        if (token_.kind == Token::Kind::Symbol && !isSymbol("(") && !isSymbol(")") &&
            !isSymbol(",")) {
            // Refers to the text of the current token, so the operator must be settled before
            // advance() replaces it.
            const std::string& s = token_.text;
            using Op = WhereNode::Op;
            node.kind = WhereNode::Kind::Compare;
            node.op = s == "="                   ? Op::Equal
                      : (s == "<>" || s == "!=") ? Op::NotEqual
                      : s == "<"                 ? Op::Less
                      : s == "<="                ? Op::LessOrEqual
                      : s == ">"                 ? Op::Greater
                                                 : Op::GreaterOrEqual;
            if (!advance())
                return -1;
            node.literals.emplace_back();
            if (!literal(node.literals.back()))
                return -1;
        } else if (isWord("contains") || isWord("starts") || isWord("ends")) {
            // The kind, too, is taken before advance() replaces the word it is read from.
            node.kind = isWord("contains") ? WhereNode::Kind::Contains
                        : isWord("starts") ? WhereNode::Kind::StartsWith
                                           : WhereNode::Kind::EndsWith;
            const bool withFollows = node.kind != WhereNode::Kind::Contains;
            if (!advance())
                return -1;
            if (withFollows) {
                if (!isWord("with"))
                    return fault("expected with");
                if (!advance())
                    return -1;
            }
            node.literals.emplace_back();
            if (!literal(node.literals.back()))
                return -1;
        } else if (isWord("is")) {
            if (!advance())
                return -1;
            if (isWord("not")) {
                negated = true;
                if (!advance())
                    return -1;
            }
            if (isWord("empty"))
                node.kind = WhereNode::Kind::IsEmpty;
            else if (isWord("invalid"))
                node.kind = WhereNode::Kind::IsInvalid;
            else
                return fault("expected empty or invalid");
            if (!advance())
                return -1;
        } else if (isWord("in") || isWord("not")) {
            if (isWord("not")) {
                negated = true;
                if (!advance())
                    return -1;
                if (!isWord("in"))
                    return fault("expected in");
            }
            node.kind = WhereNode::Kind::In;
            if (!advance())
                return -1;
            if (!isSymbol("("))
                return fault("expected (");
            if (!advance())
                return -1;
            // Asks for a value first, so `in ()` and a comma before the closing bracket are both
            // refused. The loop ends with the closing bracket still current, and the advance()
            // after it steps past.
            for (;;) {
                node.literals.emplace_back();
                if (!literal(node.literals.back()))
                    return -1;
                if (isSymbol(")"))
                    break;
                if (!isSymbol(","))
                    return fault("expected , or )");
                if (!advance())
                    return -1;
            }
            if (!advance())
                return -1;
        } else {
            return fault(token_.kind == Token::Kind::End
                             ? "expected an operator after the field name, not the end of the "
                               "expression"
                             : "expected an operator after the field name");
        }
        const int index = add(std::move(node));
        return negated ? binary(WhereNode::Kind::Not, index, -1) : index;
    }

    // A view of the caller's text, which must stay in place until parse() returns.
    std::string_view text_;
    size_t pos_ = 0;
    Token token_;
    std::string problem_;
    size_t problemOffset_ = 0;
    WhereExpression expression_;
};

WhereResult<WhereExpression> parseWhere(std::string_view text)
{
    return WhereParser(text).parse();
}

// Ties each test to its field in every record type and answers the first problem met. A name need
// not occur in all types, but one that occurs in none is refused. The filter keeps the layout's
// address and pointers to its pictures, so the layout must neither move nor go away while the
// filter is in use.
WhereResult<WhereFilter> bindWhere(const WhereExpression& expression, const CheckedLayout& layout)
{
    WhereResult<WhereFilter> result;
    WhereFilter filter;
    const std::vector<WhereNode>& nodes = expression.nodes();
    const size_t types = layout.recordTypeCount();
    // One row of leaves for each record type, with a place for every node: with 3 nodes, node 2 of
    // type 1 is at 1 * 3 + 2 = 5. eval uses the same sum.
    filter.leaves_.assign(std::max<size_t>(types, 1) * nodes.size(), {});
    const bool encoded = layout.settings().codePage != nullptr;
    filter.numbers_.resize(nodes.size());
    for (size_t n = 0; n < nodes.size(); ++n) {
        const WhereNode& node = nodes[n];
        // These hold no field. Their places in leaves_ and numbers_ stay unused, which keeps both
        // in step with the node indexes.
        if (node.kind == WhereNode::Kind::And || node.kind == WhereNode::Kind::Or ||
            node.kind == WhereNode::Kind::Not)
            continue;
        bool found = false;
        // Does not stop at the first type that has the name, as the field may have another start,
        // width or type in each.
        for (size_t k = 0; k < types; ++k) {
            const std::vector<CheckedLayout::Field>& fields = layout.fields(k);
            for (size_t j = 0; j < fields.size(); ++j) {
                // The match is exact, upper and lower case included; only blanks around the name
                // written in the expression are dropped.
                if (fields[j].name != trim(node.field))
                    continue;
                found = true;
                const CheckedLayout::Field& f = fields[j];
                // A field the expression reads needs its width, and a number
                // its decimal count.
                const std::optional<std::string>& unread = f.error         ? f.error
                                                           : f.type == 'N' ? f.decimalsError
                                                                           : f.error;
                if (unread) {
                    result.problem = {*unread, node.fieldPosition};
                    return result;
                }
                const bool numeric = f.type == 'N';
                WhereFilter::Leaf& leaf = filter.leaves_[k * nodes.size() + n];
                // The field's index within its record type, as the layout's value() takes it for
                // the Decoded reader.
                leaf.field = static_cast<int>(j);
                leaf.numeric = numeric;
                leaf.start = f.start;
                leaf.width = f.width;
                leaf.picture = f.picture ? &*f.picture : nullptr;
                using Reader = WhereFilter::Leaf::Reader;
                // An element of a table of OCCURS DEPENDING ON is read
                // through the layout, which counts the table's elements.
                const bool plain = f.dependsOn < 0 && !f.picture && !encoded;
                // Picks the cheapest reader that fits. The plain ones work on the record's own
                // bytes, so they need a field with no picture and no code page. A numeric field
                // whose decimals fill its whole width or more is left to the layout.
                if (f.dependsOn < 0 && numeric && f.picture && writesNumber(*f.picture)) {
                    leaf.reader = Reader::PictureNumber;
                } else if (plain && !numeric) {
                    leaf.reader = Reader::PlainText;
                } else if (plain && static_cast<uint64_t>(std::max(f.decimals, 0)) < f.width) {
                    leaf.reader = Reader::PlainNumber;
                    // Where the decimals begin, counted from the field's start: width 7 with 2
                    // decimals gives 5, so "0012345" is read as 123.45. The test above keeps this
                    // at 1 or more.
                    leaf.split = f.width - static_cast<uint64_t>(std::max(f.decimals, 0));
                } else {
                    leaf.reader = Reader::Decoded;
                }
                const bool textOnly = node.kind == WhereNode::Kind::Contains ||
                                      node.kind == WhereNode::Kind::StartsWith ||
                                      node.kind == WhereNode::Kind::EndsWith;
                for (const WhereLiteral& literal : node.literals) {
                    // Runs for every type that has the field, so a comparison on a name that is a
                    // number in one type and a text in another is always refused. `is empty` and
                    // `is invalid` have no literal and pass for both.
                    if (numeric && (!literal.isNumber || textOnly)) {
                        result.problem = {"Field \"" + node.field +
                                              "\" holds numbers: write the value without quotes",
                                          literal.position};
                        if (textOnly)
                            result.problem.message = "Field \"" + node.field +
                                                     "\" holds numbers: contains, starts with and "
                                                     "ends with take a text field";
                        return result;
                    }
                    if (!numeric && literal.isNumber) {
                        result.problem = {"Field \"" + node.field +
                                              "\" holds text: write the value in single quotes",
                                          literal.position};
                        return result;
                    }
                }
                // If a type has several fields of the same name, the first one counts.
                break;
            }
        }
        if (!found) {
            result.problem = {"No field \"" + node.field + "\" in the layout", node.fieldPosition};
            return result;
        }
        // Numbers are read once here and not again for each record. A text literal gets an empty
        // entry, so that numbers_[n][i] always belongs to literals[i]. The digits are copied into
        // strings because `d` holds only views.
        for (const WhereLiteral& literal : node.literals) {
            WhereFilter::Number number;
            DecimalText d;
            if (literal.isNumber && readDecimal(literal.text, d))
                number = {d.negative, std::string(d.whole), std::string(d.fraction)};
            filter.numbers_[n].push_back(std::move(number));
        }
    }
    filter.expression_ = expression;
    filter.layout_ = &layout;
    filter.ebcdic_ = layout.settings().codePage && layout.settings().codePage->isEbcdic();
    result.value = std::move(filter);
    return result;
}

// A record type beyond the layout's count is tested as type 0, which keeps the index into leaves_
// in range. `scratch` receives decoded values and is overwritten from one test to the next.
Truth WhereFilter::test(size_t recordType, std::string_view record, WhereScratch& scratch) const
{
    if (recordType >= layout_->recordTypeCount())
        recordType = 0;
    return eval(expression_.root(), recordType, record, scratch);
}

// Three-valued logic, worked out from the left; a side that settles the answer spares reading the
// fields of the other.
Truth WhereFilter::eval(int index, size_t recordType, std::string_view record,
                        WhereScratch& scratch) const
{
    const WhereNode& node = expression_.nodes()[static_cast<size_t>(index)];
    switch (node.kind) {
    case WhereNode::Kind::And: {
        const Truth a = eval(node.left, recordType, record, scratch);
        if (a == Truth::False)
            return a;
        const Truth b = eval(node.right, recordType, record, scratch);
        // Unknown and False is False, as no value of the unknown side could change it; Unknown and
        // True stays Unknown.
        return b == Truth::False ? b : (a == Truth::True ? b : Truth::Unknown);
    }
    case WhereNode::Kind::Or: {
        const Truth a = eval(node.left, recordType, record, scratch);
        if (a == Truth::True)
            return a;
        const Truth b = eval(node.right, recordType, record, scratch);
        // The mirror of And: Unknown or True is True, while Unknown or False stays Unknown.
        return b == Truth::True ? b : (a == Truth::False ? b : Truth::Unknown);
    }
    case WhereNode::Kind::Not: {
        const Truth a = eval(node.left, recordType, record, scratch);
        // Unknown stays Unknown, so `not QTY > 5` does not become True for a record whose QTY is
        // blank.
        return a == Truth::Unknown ? a : (a == Truth::True ? Truth::False : Truth::True);
    }
    default:
        break;
    }
    if (layout_->recordTypeCount() == 0)
        return Truth::Unknown;
    const auto at = static_cast<size_t>(index);
    const Leaf& leaf = leaves_[recordType * expression_.nodes().size() + at];
    // This record type lacks the field. False would be turned into True by a Not above it.
    if (leaf.reader == Leaf::Reader::Missing)
        return Truth::Unknown;
    return testField(node, at, leaf, recordType, record, scratch);
}

namespace {

// A field's value as a test reads it.
enum class Reading : uint8_t { Value, Empty, Invalid };

Truth truthOf(bool b)
{
    return b ? Truth::True : Truth::False;
}

// Only the sign of `order` counts, since a comparison of texts may give values other than -1, 0
// and 1.
Truth ordered(WhereNode::Op op, int order)
{
    switch (op) {
    case WhereNode::Op::Equal:
        return truthOf(order == 0);
    case WhereNode::Op::NotEqual:
        return truthOf(order != 0);
    case WhereNode::Op::Less:
        return truthOf(order < 0);
    case WhereNode::Op::LessOrEqual:
        return truthOf(order <= 0);
    case WhereNode::Op::Greater:
        return truthOf(order > 0);
    case WhereNode::Op::GreaterOrEqual:
        return truthOf(order >= 0);
    }
    return Truth::Unknown;
}

// The bytes of a field from `start`, `width` long, clipped at the record's end.
std::string_view fieldBytes(uint64_t start, uint64_t width, std::string_view record)
{
    // substr throws when the start lies beyond the end, so a record too short to reach the field
    // gives no bytes here. The width needs no such check, as substr clips it.
    if (start >= record.size())
        return {};
    return record.substr(start, width);
}

bool isBlankByte(char c)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
    // blanks. Control bytes and zero bytes do count as blank.
    return static_cast<unsigned char>(c) <= 32;
}

// Reads the digits of a numeric field of a text layout as the grid shows
// them: the layout's decimals begin at `split` unless the digits hold their
// own point, and decimals that are all blank leave the whole part alone. The
// same reading as the layout's value() followed by readDecimal, in one pass
// and with no copy.
Reading readPlainNumber(std::string_view text, size_t split, DecimalText& out)
{
    // The ends are kept as offsets into the whole field and the blanks are not cut away, because
    // `split` counts from the field's first byte.
    size_t b = 0, e = text.size();
    while (b < e && isBlankByte(text[b]))
        ++b;
    while (e > b && isBlankByte(text[e - 1]))
        --e;
    if (b == e)
        return Reading::Empty;
    bool negative = false;
    if (text[b] == '-' || text[b] == '+') {
        negative = text[b] == '-';
        ++b;
    }
    size_t point = std::string_view::npos;
    // Anything but digits and a single point makes the value Invalid, a blank between digits
    // included.
    for (size_t i = b; i < e; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c != '.' || point != std::string_view::npos)
            return Reading::Invalid;
        point = i;
    }
    std::string_view whole, fraction;
    // A point in the data overrides the layout's decimals: "12.50" is 12.5 wherever `split` lies.
    if (point != std::string_view::npos) {
        whole = text.substr(b, point - b);
        fraction = text.substr(point + 1, e - point - 1);
    } else if (e <= split) {
        // All digits lie before the decimals, which are blank: with split 3, "12   " is 12 and not
        // 0.12.
        whole = text.substr(b, e - b);
    } else {
        // Blanks between the point put in and the digits are no number.
        if (b > split)
            return Reading::Invalid;
        // With split 3, "12345" gives 123 and 45, and "   45" gives no whole part and the fraction
        // 45, thus 0.45. "    5" has been refused just above.
        whole = text.substr(b, split - b);
        fraction = text.substr(split, e - split);
    }
    // Only a lone sign or a lone point gets here with no digits.
    if (whole.empty() && fraction.empty())
        return Reading::Invalid;
    // Brings the parts to the form compareDecimals needs, as readDecimal does.
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    out.negative = negative && !(whole.empty() && fraction.empty());
    out.whole = whole;
    out.fraction = fraction;
    return Reading::Value;
}

// Reads what writeNumber writes, which is already a number in its one form
// ("-1234.50", "0.05", "7"): only the zeros at its ends are taken off.
void readWrittenNumber(std::string_view text, DecimalText& out)
{
    out.negative = !text.empty() && text.front() == '-';
    if (out.negative)
        text.remove_prefix(1);
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // The only leading zero this form can have: "0.05" becomes an empty whole part and the
    // fraction "05", whose own leading zero must stay.
    if (whole == "0")
        whole = {};
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    out.whole = whole;
    out.fraction = fraction;
    out.negative = out.negative && !(whole.empty() && fraction.empty());
}

} // namespace

// Works in two steps: the leaf's reader turns the bytes into a Reading with a text or a number,
// then the node's test is applied to it. The literal's type was matched to the field's by
// bindWhere, so it is not checked again.
Truth WhereFilter::testField(const WhereNode& node, size_t index, const Leaf& leaf,
                             size_t recordType, std::string_view record,
                             WhereScratch& scratch) const
{
    Reading reading = Reading::Value;
    std::string_view text;
    DecimalText number;
    // Declared out here because `number` may hold views into it, which are still read by the
    // comparisons below the switch.
    char room[kNumberRoom];
    switch (leaf.reader) {
    case Leaf::Reader::PlainText: {
        text = fieldBytes(leaf.start, leaf.width, record);
        size_t b = 0;
        while (b < text.size() && isBlankByte(text[b]))
            ++b;
        // Also the case of a record that ends before the field, which gives no bytes at all.
        if (b == text.size()) {
            reading = Reading::Empty;
            break;
        }
        text.remove_prefix(b);
        // A text whose ends are not blank is found within the field's
        // trimmed text or not at all: the blanks at the end need no pass.
        const std::string_view literal =
            node.literals.empty() ? std::string_view() : std::string_view(node.literals[0].text);
        // A literal with a blank at an edge, or an empty one, takes the longer way: 'AB ' must not
        // be found with the help of padding that trim drops.
        const bool edgesNotBlank =
            !literal.empty() && !isBlankByte(literal.front()) && !isBlankByte(literal.back());
        if (node.kind == WhereNode::Kind::StartsWith && edgesNotBlank)
            return truthOf(text.starts_with(literal));
        if (node.kind == WhereNode::Kind::Contains && edgesNotBlank)
            return truthOf(text.find(literal) != std::string_view::npos);
        text = trim(text);
        break;
    }
    case Leaf::Reader::PlainNumber:
        reading = readPlainNumber(fieldBytes(leaf.start, leaf.width, record), leaf.split, number);
        break;
    case Leaf::Reader::PictureNumber: {
        // A field cut by the end of its record holds no number.
        if (leaf.start + leaf.width > record.size()) {
            reading = Reading::Empty;
            break;
        }
        DecodeStatus status = DecodeStatus::Value;
        char* end = writeNumber(*leaf.picture, record.substr(leaf.start, leaf.width), ebcdic_, room,
                                status);
        // Any status besides Value and Blank counts as Invalid.
        reading = status == DecodeStatus::Value   ? Reading::Value
                  : status == DecodeStatus::Blank ? Reading::Empty
                                                  : Reading::Invalid;
        if (reading == Reading::Value)
            readWrittenNumber({room, static_cast<size_t>(end - room)}, number);
        break;
    }
    case Leaf::Reader::Decoded:
    case Leaf::Reader::Missing: {
        // The value is decoded into the scratch string and `text` views it, so it holds only until
        // the next test that decodes.
        const FieldState state =
            layout_->value(recordType, static_cast<size_t>(leaf.field), record, scratch.value);
        text = trim(scratch.value);
        reading = state == FieldState::Invalid                   ? Reading::Invalid
                  : (state == FieldState::Empty || text.empty()) ? Reading::Empty
                                                                 : Reading::Value;
        // The layout may give a value that still does not read as a number; such a field is
        // Invalid.
        if (reading == Reading::Value && leaf.numeric && !readDecimal(text, number))
            reading = Reading::Invalid;
        break;
    }
    }
    const bool numeric = leaf.numeric;
    // These two ask about the reading itself, so they come before the check that answers Unknown
    // for whatever is not a value.
    if (node.kind == WhereNode::Kind::IsEmpty)
        return truthOf(reading == Reading::Empty);
    if (node.kind == WhereNode::Kind::IsInvalid)
        return truthOf(reading == Reading::Invalid);
    // For a blank field both `QTY = 5` and `QTY <> 5` are Unknown, as there is nothing to compare.
    if (reading != Reading::Value)
        return Truth::Unknown;
    switch (node.kind) {
    case WhereNode::Kind::Compare:
        // Numbers compare by value, texts byte by byte with case counting, so the text "10" is
        // below "9". The field's text is trimmed and the literal is not.
        return ordered(node.op, numeric ? compareDecimals(number, numbers_[index][0].view())
                                        : text.compare(node.literals[0].text));
    case WhereNode::Kind::In:
        // Stops at the first match. Numbers match by value here too: 5 in the list finds a field
        // holding 5.00.
        for (size_t i = 0; i < node.literals.size(); ++i) {
            if (numeric ? compareDecimals(number, numbers_[index][i].view()) == 0
                        : text == node.literals[i].text)
                return Truth::True;
        }
        return Truth::False;
    case WhereNode::Kind::Contains:
        // An empty literal is found in every value, and the same goes for the two tests below; an
        // empty field has already answered Unknown.
        return truthOf(text.find(node.literals[0].text) != std::string_view::npos);
    case WhereNode::Kind::StartsWith:
        return truthOf(text.starts_with(node.literals[0].text));
    case WhereNode::Kind::EndsWith:
        return truthOf(text.ends_with(node.literals[0].text));
    default:
        return Truth::Unknown;
    }
}

} // namespace lindrel
