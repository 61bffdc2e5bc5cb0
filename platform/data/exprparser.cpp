// The filter text parser: a tokenizer, a recursive-descent reader into a small syntax tree,
// and the writer of the byte tree described in exprparser.h.
#include "platform/data/exprparser.h"

#include <cmath>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "platform/data/decimal_native.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"

namespace {

// Deeper nesting than any hand-written filter has (three steps per parenthesis); it keeps
// the reader's stack bounded.
constexpr int kMaxDepth = 600;

// Keywords such as "and", "or" and "null" come out as Name tokens; the Reader tells them apart
// from field names. Op carries every comparison and arithmetic symbol, and End is what the lexer
// gives back once the text runs out.
enum class Tok { End, Name, Text, Number, LParen, RParen, Comma, Op };

// `at` is the byte offset of the token in the filter text. For a bracketed name it is the offset
// just past the '['.
struct Token {
    Tok kind = Tok::End;
    std::string text;  // names, texts and numbers as written; operators as their symbol
    size_t at = 0;
};

// Every lexer, reader and writer failure leaves through this throw. Nodes already built are owned
// by unique_ptr, so they are freed as the exception unwinds.
[[noreturn]] void ParseError(const std::string& message) { throw EDatabaseError(message); }

// Describe builds the token as shown in messages. End reads as "nothing", a text token is wrapped
// in single quotes again without doubling any quotes inside it, and every other kind shows its
// text as written.
std::string Describe(const Token& t) {
    switch (t.kind) {
        case Tok::End: return "nothing";
        case Tok::Text: return "'" + t.text + "'";
        default: return t.text;
    }
}

// The lexer keeps a reference to the text, not a copy, so the string must outlive it. Here that
// string is the argument of the TExprParser constructor.
class Lexer {
public:
    explicit Lexer(const std::string& text) : s_(text) {}

    // Blanks are skipped first, meaning every byte up to ' ', control bytes included. The first
    // remaining character then picks the token kind. A '.' begins a number only when a digit
    // follows it, as in ".5". A lone '.' has no case of its own and ends in the invalid character
    // error.
    Token Next() {
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ')
            ++pos_;
        Token t;
        t.at = pos_;
        // At the end of the text the token is End with empty text, and every later call gives End
        // again.
        if (pos_ >= s_.size()) return t;
        const char c = s_[pos_];
        if (c == '\'' || c == '"') return ReadText(c, t);
        // A bracketed name runs up to the first ']' with no escapes, so "[Unit Price]" gives the
        // name "Unit Price". "[]" gives an empty name, which ReadPrimary refuses.
        if (c == '[') {
            const size_t close = s_.find(']', pos_ + 1);
            if (close == std::string::npos) ParseError("Unterminated field name");
            t.kind = Tok::Name;
            t.text = s_.substr(pos_ + 1, close - pos_ - 1);
            t.at = pos_ + 1;  // a bracketed name is never a keyword
            quotedName_ = true;
            pos_ = close + 1;
            return t;
        }
        quotedName_ = false;
        // Every path below is a token that is neither text nor bracketed, so clearing the flag
        // here keeps Reader from treating an ordinary word as bracketed.
        if (IsDigit(c) || (c == '.' && pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1]))) return ReadNumber(t);
        if (IsNameStart(c)) {
            size_t end = pos_;
            while (end < s_.size() && IsNameChar(s_[end]))
                ++end;
            t.kind = Tok::Name;
            t.text = s_.substr(pos_, end - pos_);
            pos_ = end;
            return t;
        }
        // The first character is consumed before the switch, so each two-character operator looks
        // at pos_ for its second character. "<>" and "<=" are read this way. "==" comes out as two
        // "=" tokens, and '!' is not an operator at all.
        ++pos_;
        switch (c) {
            case '(':
                t.kind = Tok::LParen;
                t.text = "(";
                return t;
            case ')':
                t.kind = Tok::RParen;
                t.text = ")";
                return t;
            case ',':
                t.kind = Tok::Comma;
                t.text = ",";
                return t;
            case '=':
            case '+':
            case '-':
            case '*':
            case '/':
                t.kind = Tok::Op;
                t.text = std::string(1, c);
                return t;
            case '<':
                t.kind = Tok::Op;
                t.text = "<";
                if (pos_ < s_.size() && (s_[pos_] == '>' || s_[pos_] == '=')) t.text += s_[pos_++];
                return t;
            case '>':
                t.kind = Tok::Op;
                t.text = ">";
                if (pos_ < s_.size() && s_[pos_] == '=') t.text += s_[pos_++];
                return t;
            default: break;
        }
        // The character as a whole UTF-8 sequence, for the message.
        size_t end = pos_;
        while (end < s_.size() && (static_cast<unsigned char>(s_[end]) & 0xC0) == 0x80)
            ++end;
        // The message quotes the offending character, from its first byte through any UTF-8
        // continuation bytes after it. For example, "a ! b" reports '!'.
        ParseError("Invalid filter expression character: '" + s_.substr(pos_ - 1, end - pos_ + 1) + "'");
    }

    // Reader calls this right after each Next(), because the next call overwrites the flag.
    bool LastNameWasBracketed() const { return quotedName_; }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // Letters of any script (UTF-8 lead and continuation bytes), digits after the first, "_", ".".
    static bool IsNameStart(char c) {
        // Every byte of 0x80 or above starts and continues a name. A multi-byte UTF-8 letter
        // therefore passes byte by byte and is never decoded.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (static_cast<unsigned char>(c) >= 0x80);
    }
    // Since '.' and digits continue a name, "Orders.Total" and "x1" are each a single name. A name
    // never begins with a digit, because Next() tests for numbers first.
    static bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '.'; }

    // Inside text a doubled quote stands for one quote, so 'it''s' gives it's. The other quote
    // character needs no escape: "it's" works. If the text ends before the closing quote, the
    // lexer raises "Unterminated string constant".
    Token ReadText(char quote, Token& t) {
        std::string out;
        size_t i = pos_ + 1;
        for (;;) {
            if (i >= s_.size()) ParseError("Unterminated string constant");
            if (s_[i] == quote) {
                if (i + 1 < s_.size() && s_[i + 1] == quote) {
                    out += quote;
                    i += 2;
                    continue;
                }
                break;
            }
            out += s_[i++];
        }
        pos_ = i + 1;
        t.kind = Tok::Text;
        t.text = std::move(out);
        return t;
    }

    // A number is digits, then an optional '.' with more digits, then an exponent. The exponent is
    // taken only when a digit follows the 'e' and its optional sign. So "2e" gives the number "2"
    // and then the name "e", and "1.2.3" gives "1.2" and then ".3". A leading sign is never part
    // of the number: Reader handles it as a unary operator.
    Token ReadNumber(Token& t) {
        size_t end = pos_;
        while (end < s_.size() && IsDigit(s_[end]))
            ++end;
        if (end < s_.size() && s_[end] == '.') {
            ++end;
            while (end < s_.size() && IsDigit(s_[end]))
                ++end;
        }
        if (end < s_.size() && (s_[end] == 'e' || s_[end] == 'E')) {
            size_t e = end + 1;
            if (e < s_.size() && (s_[e] == '+' || s_[e] == '-')) ++e;
            if (e < s_.size() && IsDigit(s_[e])) {
                while (e < s_.size() && IsDigit(s_[e]))
                    ++e;
                end = e;
            }
        }
        t.kind = Tok::Number;
        t.text = s_.substr(pos_, end - pos_);
        pos_ = end;
        return t;
    }

    const std::string& s_;
    size_t pos_ = 0;
    bool quotedName_ = false;
};

// The syntax tree the reader builds before the bytes are written.
struct Node {
    TExprNodeClass cls = nodeCONST;
    TExprOperator op = coCONST2;
    std::string name;  // field or function name, text constant
    // constType decides which field holds a constant's value: intValue for ftInteger and
    // ftBoolean, floatValue for ftFloat, decimal for ftFMTBcd, and name for ftString.
    TFieldType constType = ftUnknown;
    int32_t intValue = 0;
    double floatValue = 0;
    TNativeDecimal decimal;  // an ftFMTBcd constant
    // The fields caseInsensitive and partialLength are filled only on nodeCOMPARE nodes.
    bool caseInsensitive = false;
    int partialLength = 0;
    // Children per class: one for unary, two for binary and compare, none or one for a function,
    // and any number for a list.
    std::vector<std::unique_ptr<Node>> kids;
};
using NodePtr = std::unique_ptr<Node>;

NodePtr MakeNode(TExprNodeClass cls, TExprOperator op) {
    auto n = std::make_unique<Node>();
    n->cls = cls;
    n->op = op;
    return n;
}

// Precedence runs from loosest to tightest: or, and, not, then one comparison (like, in, is, or a
// relational operator), then + and -, then *, / and mod, then signs, then primaries. tok_ always
// holds the next unread token, so the constructor reads the first one.
class Reader {
public:
    Reader(const std::string& text, TFilterOptions options) : lexer_(text), options_(options) { Advance(); }

    // Text left over after a whole expression, as in "a = 1 b", is an error. Empty text fails
    // sooner, in ReadPrimary, with "Expression expected but nothing found".
    NodePtr ReadAll() {
        NodePtr root = ReadOr();
        if (tok_.kind != Tok::End) ParseError("Filter expression incorrectly terminated");
        return root;
    }

private:
    void Advance() {
        tok_ = lexer_.Next();
        bracketed_ = lexer_.LastNameWasBracketed();
    }
    // Keywords match in any letter case, through SameText. They never match a bracketed name, so
    // "[and]" stays a field.
    bool IsWord(const char* word) const { return tok_.kind == Tok::Name && !bracketed_ && SameText(tok_.text, word); }
    bool IsOp(const char* op) const { return tok_.kind == Tok::Op && tok_.text == op; }

    // Counts the nested calls of ReadNot, ReadSigned and ReadPrimary. A parenthesis passes through
    // all three, so about 200 nested parentheses, or 600 chained "not"s, reach the limit. The
    // throw happens before any deeper recursion.
    struct DepthGuard {
        explicit DepthGuard(int& depth) : depth_(depth) {
            if (++depth_ > kMaxDepth) ParseError("Filter expression too complex");
        }
        ~DepthGuard() { --depth_; }
        int& depth_;
    };

    NodePtr Binary(TExprOperator op, NodePtr left, NodePtr right) {
        NodePtr n = MakeNode(nodeBINARY, op);
        n->kids.push_back(std::move(left));
        n->kids.push_back(std::move(right));
        return n;
    }
    NodePtr Unary(TExprOperator op, NodePtr operand) {
        NodePtr n = MakeNode(nodeUNARY, op);
        n->kids.push_back(std::move(operand));
        return n;
    }

    // The loop makes "or" left-associative: "a or b or c" becomes or(or(a, b), c). "and" below
    // works the same way.
    NodePtr ReadOr() {
        NodePtr left = ReadAnd();
        while (IsWord("or")) {
            Advance();
            left = Binary(coOR, std::move(left), ReadAnd());
        }
        return left;
    }

    NodePtr ReadAnd() {
        NodePtr left = ReadNot();
        while (IsWord("and")) {
            Advance();
            left = Binary(coAND, std::move(left), ReadNot());
        }
        return left;
    }

    // "not" binds looser than a comparison, so "not a = 1" is not(a = 1). "not not x" recurses
    // once for each "not".
    NodePtr ReadNot() {
        DepthGuard guard(depth_);
        if (IsWord("not")) {
            Advance();
            return Unary(coNOT, ReadNot());
        }
        return ReadComparison();
    }

    // At most one comparison is read. After "a = b", a second "= c" is left unread, and it then
    // fails either at ReadAll's end check or at a ')' expected by an enclosing parenthesis.
    NodePtr ReadComparison() {
        NodePtr left = ReadAdditive();
        bool negate = false;
        // A "not" after an operand must lead into "like" or "in". "x not null" fails here, and the
        // negate flag bars "x not is".
        if (IsWord("not")) {
            // "x not like y", "x not in (...)"
            Advance();
            if (!IsWord("like") && !IsWord("in")) ParseError("Expression expected but " + Describe(tok_) + " found");
            negate = true;
        }
        NodePtr result;
        if (IsWord("like")) {
            Advance();
            result = Binary(coLIKE, std::move(left), ReadAdditive());
        } else if (IsWord("in")) {
            Advance();
            result = Binary(coIN, std::move(left), ReadInList());
        } else if (!negate && IsWord("is")) {
            Advance();
            bool isNot = false;
            if (IsWord("not")) {
                Advance();
                isNot = true;
            }
            if (!IsWord("null")) ParseError("NULL expected but " + Describe(tok_) + " found");
            Advance();
            return Unary(isNot ? coNOTBLANK : coISBLANK, std::move(left));
        } else if (!negate && tok_.kind == Tok::Op) {
            TExprOperator op;
            if (tok_.text == "=")
                op = coEQ;
            else if (tok_.text == "<>")
                op = coNE;
            else if (tok_.text == "<")
                op = coLT;
            else if (tok_.text == ">")
                op = coGT;
            else if (tok_.text == "<=")
                op = coLE;
            else if (tok_.text == ">=")
                op = coGE;
            else
                return left;
            Advance();
            // A comparison with null becomes a blank test: "= null" gives ISBLANK and "<> null"
            // gives NOTBLANK. Any other operator with null is an error.
            if (IsWord("null")) {
                if (op != coEQ && op != coNE) ParseError("NULL only allowed with '=' and '<>'");
                Advance();
                return Unary(op == coEQ ? coISBLANK : coNOTBLANK, std::move(left));
            }
            NodePtr right = ReadAdditive();
            return Comparison(op, std::move(left), std::move(right));
        } else {
            return left;
        }
        // A negated like or in is wrapped in NOT: "x not in (1, 2)" becomes not(in(x, list)).
        return negate ? Unary(coNOT, std::move(result)) : std::move(result);
    }

    // A field against a text constant compares as text when case or a trailing "*" asks for it.
    NodePtr Comparison(TExprOperator op, NodePtr left, NodePtr right) {
        if (op == coEQ || op == coNE) {
            // The field and the text constant may stand on either side. If both sides are fields,
            // the left one is taken.
            Node* field = left->cls == nodeFIELD ? left.get() : (right->cls == nodeFIELD ? right.get() : nullptr);
            Node* text = (left->cls == nodeCONST && left->constType == ftString)
                             ? left.get()
                             : ((right->cls == nodeCONST && right->constType == ftString) ? right.get() : nullptr);
            if (field != nullptr && text != nullptr) {
                // A trailing '*' asks for a prefix match unless foNoPartialCompare is set. The '*'
                // is removed from the constant itself, and partialLength is the Utf8Length of what
                // remains: 'Sm*' compares the first Utf8Length("Sm") characters. Without '*' and
                // without foCaseInsensitive, the comparison stays a plain binary node and any '*'
                // is kept.
                const bool partial = !options_.Contains(foNoPartialCompare) && !text->name.empty() &&
                                     text->name.back() == '*';
                const bool ci = options_.Contains(foCaseInsensitive);
                if (partial || ci) {
                    if (partial) text->name.pop_back();
                    NodePtr n = MakeNode(nodeCOMPARE, op);
                    n->caseInsensitive = ci;
                    n->partialLength = partial ? Utf8Length(text->name) : 0;
                    n->kids.push_back(std::move(left));
                    n->kids.push_back(std::move(right));
                    return n;
                }
            }
        }
        return Binary(op, std::move(left), std::move(right));
    }

    // An IN list needs parentheses and at least one item, so "x in ()" fails on the ')' with
    // "Expression expected". Items are arithmetic expressions, not conditions.
    NodePtr ReadInList() {
        if (tok_.kind != Tok::LParen) ParseError("'(' expected but " + Describe(tok_) + " found");
        Advance();
        std::vector<NodePtr> items;
        items.push_back(ReadAdditive());
        while (tok_.kind == Tok::Comma) {
            Advance();
            items.push_back(ReadAdditive());
        }
        if (tok_.kind != Tok::RParen) ParseError("')' expected but " + Describe(tok_) + " found");
        Advance();
        return ListOf(std::move(items));
    }

    // A list keeps its elements side by side here; the writer chains them through list nodes.
    static NodePtr ListOf(std::vector<NodePtr> items) {
        NodePtr n = MakeNode(nodeLISTELEM, coLISTELEM2);
        n->kids = std::move(items);
        return n;
    }

    // Left-associative, so "a - b - c" is (a - b) - c. The multiplicative loop below works the
    // same way, with "mod" at the same level as * and /.
    NodePtr ReadAdditive() {
        NodePtr left = ReadMultiplicative();
        while (IsOp("+") || IsOp("-")) {
            const TExprOperator op = IsOp("+") ? coADD : coSUB;
            Advance();
            left = Binary(op, std::move(left), ReadMultiplicative());
        }
        return left;
    }

    NodePtr ReadMultiplicative() {
        NodePtr left = ReadSigned();
        while (IsOp("*") || IsOp("/") || IsWord("mod")) {
            const TExprOperator op = IsOp("*") ? coMUL : (IsOp("/") ? coDIV : coMOD);
            Advance();
            left = Binary(op, std::move(left), ReadSigned());
        }
        return left;
    }

    // A minus becomes coMINUS and a plus is dropped, so "--x" is minus(minus(x)). Literals are
    // never negative: "-5" is minus(5). Signs bind tighter than *, so "-a * b" is (-a) * b.
    NodePtr ReadSigned() {
        DepthGuard guard(depth_);
        if (IsOp("-")) {
            Advance();
            return Unary(coMINUS, ReadSigned());
        }
        if (IsOp("+")) {
            Advance();
            return ReadSigned();
        }
        return ReadPrimary();
    }

    NodePtr ReadPrimary() {
        DepthGuard guard(depth_);
        if (tok_.kind == Tok::LParen) {
            Advance();
            NodePtr inner = ReadOr();
            if (tok_.kind != Tok::RParen) ParseError("')' expected but " + Describe(tok_) + " found");
            Advance();
            return inner;
        }
        if (tok_.kind == Tok::Text) {
            NodePtr n = MakeNode(nodeCONST, coCONST2);
            n->constType = ftString;
            n->name = tok_.text;
            Advance();
            return n;
        }
        if (tok_.kind == Tok::Number) return ReadNumberConstant();
        if (tok_.kind != Tok::Name) ParseError("Expression expected but " + Describe(tok_) + " found");
        if (IsWord("true") || IsWord("false")) {
            NodePtr n = MakeNode(nodeCONST, coCONST2);
            n->constType = ftBoolean;
            n->intValue = IsWord("true") ? 1 : 0;
            Advance();
            return n;
        }
        if (IsWord("null")) ParseError("NULL only allowed with '=' and '<>'");
        const std::string name = tok_.text;
        const bool bracketed = bracketed_;
        Advance();
        // An unbracketed name followed by '(' is a function call. A bracketed name is always a
        // field, so "[f](x)" leaves the '(' unread and the parse fails after it.
        if (bracketed || tok_.kind != Tok::LParen) {
            if (name.empty()) ParseError("Expression expected but [] found");
            NodePtr n = MakeNode(nodeFIELD, coFIELD2);
            n->name = name;
            return n;
        }
        return ReadFunction(name);
    }

    // The constant type is chosen in order. First, digits alone up to 2147483647 make ftInteger.
    // Next comes ftFMTBcd, when the exact decimal differs from its double read back at the same
    // scale. Otherwise the constant is ftFloat. Worked examples: "0.5" is units 5 at scale 1
    // either way, so ftFloat. "3000000000" has a double that gives back 3000000000 at scale 0, so
    // ftFloat. "12345678901234567890.5" has no double that gives it back, so ftFMTBcd.
    NodePtr ReadNumberConstant() {
        NodePtr n = MakeNode(nodeCONST, coCONST2);
        const std::string& s = tok_.text;
        const bool integral = s.find_first_of(".eE") == std::string::npos;
        // Read with "." whatever the locale says: the filter syntax is the program's, not the user's.
        double value = 0;
        // The end check means the whole token must be read. A double overflow such as "1e999" sets
        // an error code, so it is reported as out of range too.
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
            ParseError("Constant out of range");
        }
        TNativeDecimal exact;
        TDecimalUnits back = 0;
        // The value 10^38 - 1 serves as both limits, so any value ReadDecimalTextWhole produces
        // fits them.
        const TDecimalMagnitude most = DecimalPow10(kDecimalMaxScale) - 1;
        if (integral && value <= 2147483647.0) {
            n->constType = ftInteger;
            // The token is digits only and at most 2147483647, so the int32 cast keeps the value
            // exactly. Leading zeros are accepted: "007" gives 7.
            n->intValue = static_cast<int32_t>(std::stol(s));
        } else if (ReadDecimalTextWhole(s, ".", exact) == TDecimalRead::ok &&
                   (DoubleToDecimal(value, exact.scale, exact.scale, TDecimalLimits{most, most}, back) !=
                        TDecimalRead::ok ||
                    back != exact.units)) {
            // More digits than its double holds: kept exactly, so that a decimal field compares
            // with the number as written.
            n->constType = ftFMTBcd;
            // A text that ReadDecimalTextWhole cannot read leaves this branch unchosen, and the
            // constant falls to ftFloat.
            n->decimal = exact;
        } else {
            n->constType = ftFloat;
            n->floatValue = value;
        }
        Advance();
        return n;
    }

    // Arguments are full expressions, conditions included, and "F()" gives a function with no
    // child. UPPER and LOWER, in any case, become unary operators only when given exactly one
    // argument. Every other name and argument count becomes a generic function under its name as
    // written.
    NodePtr ReadFunction(const std::string& name) {
        Advance();  // "("
        std::vector<NodePtr> args;
        if (tok_.kind != Tok::RParen) {
            args.push_back(ReadOr());
            while (tok_.kind == Tok::Comma) {
                Advance();
                args.push_back(ReadOr());
            }
        }
        if (tok_.kind != Tok::RParen) ParseError("')' expected but " + Describe(tok_) + " found");
        Advance();
        const std::string upper = UpperCase(name);
        if ((upper == "UPPER" || upper == "LOWER") && args.size() == 1) {
            return Unary(upper == "UPPER" ? coUPPER : coLOWER, std::move(args[0]));
        }
        NodePtr n = MakeNode(nodeFUNC, coFUNC2);
        n->name = name;
        // One argument is passed as it is, several as a list.
        if (args.size() == 1)
            n->kids.push_back(std::move(args[0]));
        else if (args.size() > 1)
            n->kids.push_back(ListOf(std::move(args)));
        return n;
    }

    Lexer lexer_;
    TFilterOptions options_;
    Token tok_;
    bool bracketed_ = false;
    int depth_ = 0;
};

// Writes the tree: nodes root first, literals after them.
class Writer {
public:
    // The header holds 16-bit words: 1 at offset 0, then the total size, the node count (capped at
    // 0xFFFF), the node bytes, and the offset where the literals start. Because every size must
    // fit 16 bits, a total over 0xFFFF is refused. Node operands are offsets within the node area,
    // and literal operands are offsets within the literal area.
    std::vector<uint8_t> Write(const Node& root) {
        Emit(root);
        const size_t nodeBytes = nodes_.size();
        const size_t literalStart = kExprHeaderSize + nodeBytes;
        const size_t total = literalStart + literals_.size();
        if (total > 0xFFFF) ParseError("Filter expression too complex");
        std::vector<uint8_t> out(kExprHeaderSize, 0);
        Put16(out, 0, 1);
        Put16(out, 2, static_cast<uint16_t>(total));
        Put16(out, 4, static_cast<uint16_t>(std::min<size_t>(count_, 0xFFFF)));
        Put16(out, 6, static_cast<uint16_t>(nodeBytes));
        Put16(out, 8, static_cast<uint16_t>(literalStart));
        out.insert(out.end(), nodes_.begin(), nodes_.end());
        out.insert(out.end(), literals_.begin(), literals_.end());
        return out;
    }

private:
    // Writes in the machine's own byte order, as memcpy copies the value's bytes unchanged.
    static void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { std::memcpy(v.data() + at, &x, 2); }
    // Any offset of 0xFFFF or more aborts the write.
    static uint16_t Checked(size_t offset) {
        if (offset >= 0xFFFF) ParseError("Filter expression too complex");
        return static_cast<uint16_t>(offset);
    }

    // Appends the bytes as they are and returns where they start within the literal area. It is
    // that start offset that gets checked.
    uint16_t Literal(const void* bytes, size_t size) {
        const size_t at = literals_.size();
        const auto* p = static_cast<const uint8_t*>(bytes);
        literals_.insert(literals_.end(), p, p + size);
        return Checked(at);
    }
    // The text gets a terminating zero byte, and the returned offset points at its first byte.
    uint16_t TextLiteral(const std::string& s) {
        const uint16_t at = Literal(s.data(), s.size());
        literals_.push_back(0);
        return at;
    }

    // Reserves the node, writes its children after it, then fills its operands.
    uint16_t Emit(const Node& n) {
        ++count_;
        const size_t at = nodes_.size();
        Checked(at);
        size_t operands = 0;
        switch (n.cls) {
            case nodeUNARY: operands = 1; break;
            case nodeBINARY: operands = 2; break;
            case nodeCOMPARE: operands = 4; break;
            case nodeFIELD: operands = 2; break;
            case nodeCONST: operands = 3; break;
            case nodeFUNC: operands = 2; break;
            case nodeLISTELEM: operands = 2; break;
        }
        // A node is 4 bytes of class, 4 of operator and 2 per operand. It is reserved before its
        // children, so a parent comes before them and the root sits at 0. For "a = 1", the binary
        // node is at 0 (12 bytes), the field at 12 (12 bytes) and the constant at 24 (14 bytes).
        // Every write below goes through nodes_.data() again, because the children's growth may
        // have moved the buffer.
        nodes_.resize(at + 8 + 2 * operands, 0);
        const int32_t cls = n.cls, op = n.op;
        std::memcpy(nodes_.data() + at, &cls, 4);
        std::memcpy(nodes_.data() + at + 4, &op, 4);
        std::vector<uint16_t> values;
        switch (n.cls) {
            case nodeUNARY: values = {Emit(*n.kids[0])}; break;
            case nodeBINARY: {
                const uint16_t l = Emit(*n.kids[0]);
                values = {l, Emit(*n.kids[1])};
                break;
            }
            case nodeCOMPARE: {
                const uint16_t l = Emit(*n.kids[0]);
                // Compare operands in order are: the case flag, the prefix length (cut to 16
                // bits), the left offset and the right offset.
                values = {static_cast<uint16_t>(n.caseInsensitive ? 1 : 0), static_cast<uint16_t>(n.partialLength), l,
                          Emit(*n.kids[1])};
                break;
            }
            // A field has a first operand of 0, and its second operand is the offset of its
            // zero-terminated name.
            case nodeFIELD: values = {0, TextLiteral(n.name)}; break;
            case nodeCONST: values = ConstantOperands(n); break;
            case nodeFUNC: {
                const uint16_t name = TextLiteral(n.name);
                // When there are no arguments, the argument operand is kExprNoNode.
                values = {name, n.kids.empty() ? kExprNoNode : Emit(*n.kids[0])};
                break;
            }
            case nodeLISTELEM: {
                // One list node per element, each followed by its element; written in a loop, so a
                // long list costs no depth.
                size_t node = at;
                // The first list node is the one reserved at `at`. Each further 12-byte list node
                // is appended after the previous element's subtree, so "(1, 2, 3)" lays out as
                // list, 1, list, 2, list, 3. Each list node holds its element's offset and the
                // next list node's offset, or kExprNoNode for the last. Lists always have at least
                // one item, because IN needs one and functions pass only two or more this way.
                for (size_t i = 0; i < n.kids.size(); ++i) {
                    const uint16_t element = Emit(*n.kids[i]);
                    uint16_t next = kExprNoNode;
                    if (i + 1 < n.kids.size()) {
                        next = Checked(nodes_.size());
                        ++count_;
                        nodes_.resize(nodes_.size() + 12, 0);
                        std::memcpy(nodes_.data() + next, &cls, 4);
                        std::memcpy(nodes_.data() + next + 4, &op, 4);
                    }
                    std::memcpy(nodes_.data() + node + 8, &element, 2);
                    std::memcpy(nodes_.data() + node + 10, &next, 2);
                    node = next;
                }
                // Returns early, since the operands are already written and the loop below does
                // not apply to lists.
                return static_cast<uint16_t>(at);
            }
        }
        for (size_t i = 0; i < values.size(); ++i)
            std::memcpy(nodes_.data() + at + 8 + 2 * i, &values[i], 2);
        return static_cast<uint16_t>(at);
    }

    // A constant has three operands: its field type, its byte size and its literal offset. Text
    // counts its terminator in the size, capped at 0xFFFF. Booleans are 2 bytes, floats the 8 raw
    // bytes of the double, ftFMTBcd the 34-byte native form, and every other type 4 bytes of
    // intValue.
    std::vector<uint16_t> ConstantOperands(const Node& n) {
        const auto type = static_cast<uint16_t>(n.constType);
        switch (n.constType) {
            case ftString:
                return {type, static_cast<uint16_t>(std::min<size_t>(n.name.size() + 1, 0xFFFF)), TextLiteral(n.name)};
            case ftBoolean: {
                const int16_t v = static_cast<int16_t>(n.intValue);
                return {type, 2, Literal(&v, 2)};
            }
            case ftFloat: return {type, 8, Literal(&n.floatValue, 8)};
            case ftFMTBcd: {
                std::uint8_t native[kDecimalNativeSize];
                WriteNativeDecimal(native, n.decimal);
                return {type, kDecimalNativeSize, Literal(native, kDecimalNativeSize)};
            }
            default: return {type, 4, Literal(&n.intValue, 4)};
        }
    }

    std::vector<uint8_t> nodes_;
    std::vector<uint8_t> literals_;
    // count_ includes the extra list nodes added in Emit.
    size_t count_ = 0;
};

}  // namespace

// Parsing and writing both run in the constructor. Any error throws EDatabaseError out of it, so
// no object is left with a partial byte tree.
TExprParser::TExprParser(const std::string& text, TFilterOptions options) {
    Reader reader(text, options);
    NodePtr root = reader.ReadAll();
    data_ = Writer().Write(*root);
}
