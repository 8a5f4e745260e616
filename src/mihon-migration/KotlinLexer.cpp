/*
 * Tokenizes Kotlin text in one forward pass over its bytes. A 256-entry table gives each byte a
 * class. `Lexer::run` dispatches on the class of the current byte to a reader that consumes one
 * token, or skips whitespace or a comment, and advances `position_`. Every token passes through
 * `append`, which enforces the per-text token limit and records the line where the token began.
 * `line_` advances on each line feed consumed, including those inside literals, backtick names and
 * block comments. `tokenizeAppending` checks the byte limit first and rolls the output vector back
 * if lexing throws.
 */
#include "mihon-migration/KotlinLexer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "platform/Text.h"

namespace karvel {

namespace {

enum ByteClass : std::uint8_t { skip, lineFeed, identifierStart, digit, backtick, quote, apostrophe, slash, other };

constexpr std::array<ByteClass, 256> makeClasses() {
    std::array<ByteClass, 256> classes{};
    for (auto& c : classes) c = other;
    // A carriage return is skipped, so a CRLF line ending yields one newline token.
    classes['\t'] = skip;
    classes['\r'] = skip;
    classes[' '] = skip;
    classes['\n'] = lineFeed;
    classes['$'] = identifierStart;
    classes['_'] = identifierStart;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = identifierStart;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = identifierStart;
    // High bytes count as identifier bytes, so a UTF-8 multibyte letter stays inside a single
    // identifier token.
    for (int c = 0x80; c <= 0xFF; ++c) classes[c] = identifierStart;
    for (int c = '0'; c <= '9'; ++c) classes[c] = digit;
    classes['`'] = backtick;
    classes['"'] = quote;
    classes['\''] = apostrophe;
    classes['/'] = slash;
    return classes;
}

constexpr std::array<ByteClass, 256> byteClasses = makeClasses();

constexpr bool isIdentifierPart(unsigned char c) {
    return byteClasses[c] == identifierStart || byteClasses[c] == digit;
}

// `1_000` and `1.5` each form one token. A letter ends a number, so `10L` lexes as `10` followed
// by the identifier `L`.
constexpr bool isNumberPart(unsigned char c) { return (c >= '0' && c <= '9') || c == '_' || c == '.'; }

// Only these pairs merge. Others, such as `+=`, come out as two one-character symbols, and `!==`
// lexes as `!=` followed by `=`.
bool isTwoCharacterSymbol(unsigned char a, unsigned char b) {
    switch (a) {
    case '-': return b == '>';
    case ':': return b == ':';
    case '?': return b == '.' || b == ':';
    case '=': return b == '=';
    case '!': return b == '=';
    case '<': return b == '=';
    case '>': return b == '=';
    case '&': return b == '&';
    case '|': return b == '|';
    default: return false;
    }
}

class Lexer {
public:
    /// Appends to `tokens`, which the lexer borrows for the run.
    Lexer(std::string_view text, std::int64_t maximumTokens, std::vector<KotlinToken>& tokens)
        : text_(text),
          data_(reinterpret_cast<const unsigned char*>(text.data())),
          size_(text.size()),
          maximumTokens_(maximumTokens),
          tokens_(tokens),
          first_(tokens.size()) {}

    void run() {
        while (position_ < size_) {
            unsigned char c = data_[position_];
            switch (byteClasses[c]) {
            case skip: ++position_; break;
            case lineFeed:
                // The newline token takes the line number before the increment, so it belongs to
                // the line it ends.
                append(KotlinTokenKind::newline, std::string(1, '\n'), line_);
                ++line_;
                ++position_;
                break;
            case identifierStart: identifier(); break;
            case digit: number(); break;
            case backtick: backtickName(); break;
            case quote: stringLiteral(); break;
            case apostrophe: characterLiteral(); break;
            case slash: slashOrComment(); break;
            case other: symbol(); break;
            }
        }
    }

private:
    void append(KotlinTokenKind kind, std::string text, std::int64_t line) {
        // Only tokens appended since `first_` are counted, so tokens already in a shared vector do
        // not count toward this text's limit. The check runs before the push: with a limit of 0,
        // the first token throws.
        if (static_cast<std::int64_t>(tokens_.size() - first_) >= maximumTokens_) {
            throw KotlinLexerError::tooManyTokens(maximumTokens_);
        }
        tokens_.push_back(KotlinToken{kind, std::move(text), line});
    }

    std::string decoded(std::size_t begin, std::size_t end) const {
        return text::replacingInvalidUTF8(text_.substr(begin, end - begin));
    }

    void identifier() {
        std::size_t begin = position_++;
        while (position_ < size_ && isIdentifierPart(data_[position_])) ++position_;
        append(KotlinTokenKind::identifier, decoded(begin, position_), line_);
    }

    void number() {
        std::size_t begin = position_++;
        while (position_ < size_ && isNumberPart(data_[position_])) ++position_;
        append(KotlinTokenKind::number, std::string(text_.substr(begin, position_ - begin)), line_);
    }

    void backtickName() {
        // A backtick name may span lines, but the token and any error carry the line where the
        // name opened.
        std::int64_t openingLine = line_;
        std::size_t begin = position_ + 1;
        std::size_t end = begin;
        while (end < size_ && data_[end] != '`') {
            if (data_[end] == '\n') ++line_;
            ++end;
        }
        if (end >= size_) throw KotlinLexerError::unterminatedString(openingLine);
        append(KotlinTokenKind::identifier, decoded(begin, end), openingLine);
        // Skips the closing backtick.
        position_ = end + 1;
    }

    void stringLiteral() {
        // Three quotes start a raw string. An empty literal `""` that is not followed by a third
        // quote goes to `regularLiteral`, where the second quote ends it at once.
        if (position_ + 2 < size_ && data_[position_ + 1] == '"' && data_[position_ + 2] == '"') {
            rawString();
        } else {
            regularLiteral('"');
        }
    }

    // A character literal becomes a stringLiteral token with the same escape handling, so `'a'`
    // gives the text "a".
    void characterLiteral() { regularLiteral('\''); }

    void regularLiteral(unsigned char terminator) {
        std::int64_t openingLine = line_;
        std::size_t i = position_ + 1;
        if (i >= size_) throw KotlinLexerError::unterminatedString(openingLine);
        value_.clear();
        for (;;) {
            if (i >= size_) throw KotlinLexerError::unterminatedString(openingLine);
            unsigned char c = data_[i];
            if (c == terminator) {
                ++i;
                break;
            }
            if (c == '\\') {
                // A backslash as the last byte is kept as is. The next pass then reaches the end
                // of the text and throws `unterminatedString`.
                if (i + 1 >= size_) {
                    value_.push_back('\\');
                    ++i;
                    continue;
                }
                unsigned char escaped = data_[i + 1];
                switch (escaped) {
                case 't': value_.push_back('\t'); break;
                case 'r': value_.push_back('\r'); break;
                case 'n': value_.push_back('\n'); break;
                default:
                    if (escaped == '\n') ++line_;
                    value_.push_back(static_cast<char>(escaped));
                }
                i += 2;
                continue;
            }
            if (c == '\n') ++line_;
            value_.push_back(static_cast<char>(c));
            ++i;
        }
        // Invalid UTF-8 is replaced only after escapes are resolved, so the replacement applies to
        // the final value.
        append(KotlinTokenKind::stringLiteral, text::replacingInvalidUTF8(value_), openingLine);
        position_ = i;
    }

    void rawString() {
        std::int64_t openingLine = line_;
        // The value starts after the opening three quotes, and raw strings have no escape
        // processing.
        std::size_t i = position_ + 3;
        if (i >= size_) throw KotlinLexerError::unterminatedString(openingLine);
        value_.clear();
        for (;;) {
            if (i >= size_) throw KotlinLexerError::unterminatedString(openingLine);
            unsigned char c = data_[i];
            if (c == '"') {
                // A closing run longer than three quotes keeps the extras in the value: `"""a""""`
                // has the value `a"`. A run of one or two quotes is content and is copied one
                // quote at a time.
                std::size_t run = 1;
                while (i + run < size_ && data_[i + run] == '"') ++run;
                if (run >= 3) {
                    value_.append(run - 3, '"');
                    i += run;
                    break;
                }
                value_.push_back('"');
                ++i;
                continue;
            }
            if (c == '\n') ++line_;
            value_.push_back(static_cast<char>(c));
            ++i;
        }
        append(KotlinTokenKind::stringLiteral, text::replacingInvalidUTF8(value_), openingLine);
        position_ = i;
    }

    void slashOrComment() {
        if (position_ + 1 < size_) {
            unsigned char next = data_[position_ + 1];
            if (next == '/') {
                std::size_t i = position_ + 2;
                while (i < size_ && data_[i] != '\n') ++i;
                position_ = i;
                return;
            }
            if (next == '*') {
                blockComment();
                return;
            }
        }
        // A slash that opens no comment, including one that is the last byte, becomes a symbol.
        symbol();
    }

    void blockComment() {
        std::int64_t openingLine = line_;
        std::size_t i = position_ + 2;
        if (i >= size_) throw KotlinLexerError::unterminatedComment(openingLine);
        std::int64_t depth = 1;
        while (i < size_) {
            unsigned char c = data_[i];
            if (c == '\n') {
                ++line_;
                ++i;
                continue;
            }
            // A final byte that is not a line feed cannot close the comment, so the loop ends and
            // the lexer throws.
            if (i + 1 >= size_) break;
            unsigned char next = data_[i + 1];
            if (c == '*' && next == '/') {
                i += 2;
                if (--depth == 0) {
                    position_ = i;
                    return;
                }
            } else if (c == '/' && next == '*') {
                ++depth;
                i += 2;
            } else {
                ++i;
            }
        }
        // The error carries the line where the outermost comment opened, not the line where input
        // ran out.
        throw KotlinLexerError::unterminatedComment(openingLine);
    }

    void symbol() {
        unsigned char c = data_[position_];
        if (position_ + 1 < size_ && isTwoCharacterSymbol(c, data_[position_ + 1])) {
            append(KotlinTokenKind::symbol, std::string(text_.substr(position_, 2)), line_);
            position_ += 2;
            return;
        }
        // Any other byte, including control bytes, becomes a one-byte symbol.
        append(KotlinTokenKind::symbol, std::string(1, static_cast<char>(c)), line_);
        ++position_;
    }

    std::string_view text_;
    const unsigned char* data_;
    std::size_t size_;
    std::int64_t maximumTokens_;
    std::size_t position_ = 0;
    std::int64_t line_ = 1;
    std::vector<KotlinToken>& tokens_;
    std::size_t first_;  // where this text's tokens begin
    std::string value_;  // scratch buffer of the literal being read
};

}  // namespace

std::vector<KotlinToken> KotlinLexer::tokenize(std::string_view text, std::int64_t maximumBytes,
                                               std::int64_t maximumTokens) {
    std::vector<KotlinToken> tokens;
    // Kotlin runs to about one token per four or five bytes; sized from that, a
    // typical file never regrows its buffer and a dense one regrows it once or twice,
    // where a token per byte would set aside ten times what is used.
    const auto expected = static_cast<std::int64_t>(text.size() / 4 + 16);
    // The clamp keeps the reservation between 0 and the token limit. A negative limit reserves
    // nothing, and with the standard limit a 1,000,000-byte text (250,016 expected) reserves
    // 250,000.
    tokens.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(expected, 0, std::max<std::int64_t>(maximumTokens, 0))));
    tokenizeAppending(text, maximumBytes, maximumTokens, tokens);
    return tokens;
}

void KotlinLexer::tokenizeAppending(std::string_view text, std::int64_t maximumBytes, std::int64_t maximumTokens,
                                    std::vector<KotlinToken>& tokens) {
    auto count = static_cast<std::int64_t>(text.size());
    // Checked before anything is appended. A text exactly as large as the limit is accepted.
    if (count > maximumBytes) throw KotlinLexerError::inputTooLarge(count, maximumBytes);
    if (text.empty()) return;
    const std::size_t first = tokens.size();
    // Every exception is caught, not only lexer errors, so even a failed allocation restores
    // `tokens` to its length before this text.
    try {
        Lexer(text, maximumTokens, tokens).run();
    } catch (...) {
        tokens.resize(first);  // never a partial list
        throw;
    }
}

}  // namespace karvel
