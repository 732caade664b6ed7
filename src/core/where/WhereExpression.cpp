// SPDX-License-Identifier: Apache-2.0
#include "where/WhereExpression.h"

#include "mainframe/FieldDecoder.h"
#include "text/Text.h"

#include <algorithm>
#include <cstring>

namespace lindrel {

bool readDecimal(std::string_view text, DecimalText& out)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return false;
    for (std::string_view part : {whole, fraction}) {
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
        }
    }
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    out.negative = negative && !(whole.empty() && fraction.empty());
    out.whole = whole;
    out.fraction = fraction;
    return true;
}

int compareDecimals(const DecimalText& a, const DecimalText& b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    // Magnitudes, turned round below for two negative numbers.
    int order = 0;
    if (a.whole.size() != b.whole.size()) {
        order = a.whole.size() < b.whole.size() ? -1 : 1;
    } else if (const int c = a.whole.compare(b.whole); c != 0) {
        order = c < 0 ? -1 : 1;
    } else if (const int f = a.fraction.compare(b.fraction); f != 0) {
        // Without trailing zeros, the fractions order as their digits do.
        order = f < 0 ? -1 : 1;
    }
    return a.negative ? -order : order;
}

namespace {

bool isNameByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '#' || c == '@' || c == '$' || c >= 0x80;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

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
    size_t n = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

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
        if (token_.kind != Token::Kind::End) {
            fault("expected and, or or the end of the expression");
            return fail(result);
        }
        result.value = std::move(expression_);
        return result;
    }

  private:
    WhereResult<WhereExpression> fail(WhereResult<WhereExpression>& result)
    {
        result.problem.position = characterAt(text_, problemOffset_);
        result.problem.message = "Cannot read the expression at character " +
                                 std::to_string(result.problem.position) + ": " + problem_;
        return std::move(result);
    }

    // Notes the first problem at the current token; answers -1 or false.
    int fault(std::string reason) { return faultAt(token_.offset, std::move(reason)); }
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
        size_t i = pos_;
        while (i < text_.size() &&
               (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\n' || text_[i] == '\r'))
            ++i;
        token_ = Token{};
        token_.offset = i;
        if (i >= text_.size()) {
            pos_ = i;
            return true;
        }
        const char c = text_[i];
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
        if (isDigit(c) || c == '.' ||
            ((c == '-' || c == '+') && i + 1 < text_.size() &&
             (isDigit(text_[i + 1]) || text_[i + 1] == '.'))) {
            size_t j = i + 1;
            while (j < text_.size() && (isDigit(text_[j]) || text_[j] == '.'))
                ++j;
            // A name may begin with a digit (COBOL's 1ST-NAME): then it is a word.
            if (!(j < text_.size() && isNameByte(static_cast<unsigned char>(text_[j])) &&
                  isDigit(c))) {
                token_.kind = Token::Kind::Number;
                const size_t from = c == '+' ? i + 1 : i;
                token_.text.assign(text_.data() + from, j - from);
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
        if (isNameByte(static_cast<unsigned char>(c)) && c != '-') {
            size_t j = i;
            while (j < text_.size() && isNameByte(static_cast<unsigned char>(text_[j])))
                ++j;
            const std::string_view word = text_.substr(i, j - i);
            // A subscript written against the name belongs to it: QTY(2), QTY(1,2).
            if (j < text_.size() && text_[j] == '(' && !sameWord(word, "in")) {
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
        static constexpr std::string_view twoCharacters[] = {"<>", "!=", "<=", ">="};
        for (std::string_view s : twoCharacters) {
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

    size_t characterLength(size_t i) const
    {
        size_t j = i + 1;
        while (j < text_.size() && (static_cast<unsigned char>(text_[j]) & 0xC0) == 0x80)
            ++j;
        return j - i;
    }

    int add(WhereNode node)
    {
        expression_.nodes_.push_back(std::move(node));
        return static_cast<int>(expression_.nodes_.size()) - 1;
    }

    int binary(WhereNode::Kind kind, int left, int right)
    {
        WhereNode node;
        node.kind = kind;
        node.left = left;
        node.right = right;
        return add(std::move(node));
    }

    int orExpr()
    {
        int left = andExpr();
        while (left >= 0 && isWord("or")) {
            if (!advance())
                return -1;
            const int right = andExpr();
            if (right < 0)
                return -1;
            left = binary(WhereNode::Kind::Or, left, right);
        }
        return left;
    }

    int andExpr()
    {
        int left = notExpr();
        while (left >= 0 && isWord("and")) {
            if (!advance())
                return -1;
            const int right = notExpr();
            if (right < 0)
                return -1;
            left = binary(WhereNode::Kind::And, left, right);
        }
        return left;
    }

    int notExpr()
    {
        if (isWord("not")) {
            if (!advance())
                return -1;
            const int operand = notExpr();
            return operand < 0 ? -1 : binary(WhereNode::Kind::Not, operand, -1);
        }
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
        out.isNumber = token_.kind == Token::Kind::Number;
        out.text = token_.text;
        out.position = characterAt(text_, token_.offset);
        return advance();
    }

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
        bool negated = false;
        if (token_.kind == Token::Kind::Symbol && !isSymbol("(") && !isSymbol(")") &&
            !isSymbol(",")) {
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

WhereResult<WhereFilter> bindWhere(const WhereExpression& expression, const LayoutDecoder& layout)
{
    WhereResult<WhereFilter> result;
    WhereFilter filter;
    const std::vector<WhereNode>& nodes = expression.nodes();
    const size_t types = layout.recordTypeCount();
    filter.fields_.assign(std::max<size_t>(types, 1) * nodes.size(), -1);
    filter.numbers_.resize(nodes.size());
    for (size_t n = 0; n < nodes.size(); ++n) {
        const WhereNode& node = nodes[n];
        if (node.kind == WhereNode::Kind::And || node.kind == WhereNode::Kind::Or ||
            node.kind == WhereNode::Kind::Not)
            continue;
        bool found = false;
        for (size_t k = 0; k < types; ++k) {
            const std::vector<LayoutDecoder::Field>& fields = layout.fields(k);
            for (size_t j = 0; j < fields.size(); ++j) {
                if (fields[j].name != node.field)
                    continue;
                found = true;
                filter.fields_[k * nodes.size() + n] = static_cast<int>(j);
                const bool numeric = fields[j].type == 'N';
                const bool textOnly = node.kind == WhereNode::Kind::Contains ||
                                      node.kind == WhereNode::Kind::StartsWith ||
                                      node.kind == WhereNode::Kind::EndsWith;
                for (const WhereLiteral& literal : node.literals) {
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
                break;
            }
        }
        if (!found) {
            result.problem = {"No field \"" + node.field + "\" in the layout", node.fieldPosition};
            return result;
        }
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

Truth WhereFilter::test(size_t recordType, std::string_view record, WhereScratch& scratch) const
{
    if (recordType >= layout_->recordTypeCount())
        recordType = 0;
    return eval(expression_.root(), recordType, record, scratch);
}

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
        return b == Truth::False ? b : (a == Truth::True ? b : Truth::Unknown);
    }
    case WhereNode::Kind::Or: {
        const Truth a = eval(node.left, recordType, record, scratch);
        if (a == Truth::True)
            return a;
        const Truth b = eval(node.right, recordType, record, scratch);
        return b == Truth::True ? b : (a == Truth::False ? b : Truth::Unknown);
    }
    case WhereNode::Kind::Not: {
        const Truth a = eval(node.left, recordType, record, scratch);
        return a == Truth::Unknown ? a : (a == Truth::True ? Truth::False : Truth::True);
    }
    default:
        break;
    }
    if (layout_->recordTypeCount() == 0)
        return Truth::Unknown;
    const int field = fieldOf(recordType, static_cast<size_t>(index));
    if (field < 0)
        return Truth::Unknown;
    return testField(node, recordType, field, record, scratch);
}

namespace {

// A field's value as a test reads it.
enum class Reading : uint8_t { Value, Empty, Invalid };

Truth truthOf(bool b)
{
    return b ? Truth::True : Truth::False;
}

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

// The bytes of field `f` in `record`, clipped at its end.
std::string_view fieldBytes(const LayoutDecoder::Field& f, std::string_view record)
{
    if (f.start >= record.size())
        return {};
    return record.substr(f.start, f.width);
}

} // namespace

Truth WhereFilter::testField(const WhereNode& node, size_t recordType, int field,
                             std::string_view record, WhereScratch& scratch) const
{
    const LayoutDecoder::Field& f = layout_->fields(recordType)[static_cast<size_t>(field)];
    const bool numeric = f.type == 'N';
    // An element of a table of OCCURS DEPENDING ON is read through the
    // layout, which counts the table's elements.
    const bool direct = f.dependsOn < 0;
    const bool plain = direct && !f.picture && !layout_->settings().codePage;
    Reading reading = Reading::Value;
    std::string_view text;
    DecimalText number;
    char room[kNumberRoom];
    if (direct && numeric && f.picture && writesNumber(*f.picture)) {
        DecodeStatus status = DecodeStatus::Value;
        // A field cut by the end of its record holds no number.
        if (f.start + f.width > record.size())
            status = DecodeStatus::Blank;
        char* end = room;
        if (status == DecodeStatus::Value)
            end = writeNumber(*f.picture, record.substr(f.start, f.width), ebcdic_, room, status);
        reading = status == DecodeStatus::Value   ? Reading::Value
                  : status == DecodeStatus::Blank ? Reading::Empty
                                                  : Reading::Invalid;
        if (reading == Reading::Value &&
            !readDecimal({room, static_cast<size_t>(end - room)}, number))
            reading = Reading::Invalid;
    } else if (plain && !numeric) {
        text = trim(fieldBytes(f, record));
        reading = text.empty() ? Reading::Empty : Reading::Value;
    } else if (plain && f.decimals <= 0) {
        text = fieldBytes(f, record);
        if (trim(text).empty())
            reading = Reading::Empty;
        else if (!readDecimal(text, number))
            reading = Reading::Invalid;
    } else if (plain && static_cast<uint64_t>(f.decimals) < f.width) {
        // The layout's Dec. puts a point into digits that have none, as the
        // grid shows them; read here without a copy for the usual widths.
        text = fieldBytes(f, record);
        const size_t whole = f.width - static_cast<size_t>(f.decimals);
        const std::string_view wholePart = text.substr(0, std::min(whole, text.size()));
        const std::string_view fraction =
            whole < text.size() ? text.substr(whole) : std::string_view();
        if (trim(text).empty()) {
            reading = Reading::Empty;
        } else if (text.find('.') != std::string_view::npos || trim(fraction).empty()) {
            if (!readDecimal(text.find('.') != std::string_view::npos ? text : wholePart, number))
                reading = Reading::Invalid;
        } else {
            std::string_view joined;
            if (text.size() + 1 <= sizeof room) {
                std::memcpy(room, wholePart.data(), wholePart.size());
                room[wholePart.size()] = '.';
                std::memcpy(room + wholePart.size() + 1, fraction.data(), fraction.size());
                joined = {room, text.size() + 1};
            } else {
                scratch.value.assign(wholePart);
                scratch.value += '.';
                scratch.value += fraction;
                joined = scratch.value;
            }
            if (!readDecimal(joined, number))
                reading = Reading::Invalid;
        }
    } else {
        const FieldState state =
            layout_->value(recordType, static_cast<size_t>(field), record, scratch.value);
        text = trim(scratch.value);
        reading = state == FieldState::Invalid                   ? Reading::Invalid
                  : (state == FieldState::Empty || text.empty()) ? Reading::Empty
                                                                 : Reading::Value;
        if (reading == Reading::Value && numeric && !readDecimal(text, number))
            reading = Reading::Invalid;
    }
    if (node.kind == WhereNode::Kind::IsEmpty)
        return truthOf(reading == Reading::Empty);
    if (node.kind == WhereNode::Kind::IsInvalid)
        return truthOf(reading == Reading::Invalid);
    if (reading != Reading::Value)
        return Truth::Unknown;
    const size_t index = static_cast<size_t>(&node - expression_.nodes().data());
    switch (node.kind) {
    case WhereNode::Kind::Compare:
        return ordered(node.op, numeric ? compareDecimals(number, numbers_[index][0].view())
                                        : text.compare(node.literals[0].text));
    case WhereNode::Kind::In:
        for (size_t i = 0; i < node.literals.size(); ++i) {
            if (numeric ? compareDecimals(number, numbers_[index][i].view()) == 0
                        : text == node.literals[i].text)
                return Truth::True;
        }
        return Truth::False;
    case WhereNode::Kind::Contains:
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
