// A strict JSON syntax check (RFC 8259, strings valid UTF-8), for testing
// what tarvelin-check writes.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin::test {

class JsonSyntax {
  public:
    // Empty when `text` is one valid JSON document, else what is wrong where.
    static std::string problemIn(std::string_view text) {
        JsonSyntax check(text);
        check.blanks();
        if (!check.value()) {
            return check.error_;
        }
        check.blanks();
        return check.at_ == text.size() ? std::string() : check.fail("text after the document");
    }

  private:
    explicit JsonSyntax(std::string_view text) : text_(text) {}

    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void blanks() {
        while (peek() == ' ' || peek() == '\n' || peek() == '\t' || peek() == '\r') {
            ++at_;
        }
    }
    std::string fail(const std::string& what) {
        error_ = what + " at offset " + std::to_string(at_);
        return error_;
    }
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            fail("bad literal");
            return false;
        }
        at_ += word.size();
        return true;
    }

    bool value() {
        switch (peek()) {
            case '{':
                return container('}', true);
            case '[':
                return container(']', false);
            case '"':
                return string();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number();
        }
    }

    bool container(char close, bool object) {
        ++at_;
        blanks();
        if (peek() == close) {
            ++at_;
            return true;
        }
        for (;;) {
            blanks();
            if (object) {
                if (!string()) {
                    return false;
                }
                blanks();
                if (peek() != ':') {
                    fail("':' expected");
                    return false;
                }
                ++at_;
                blanks();
            }
            if (!value()) {
                return false;
            }
            blanks();
            if (peek() == close) {
                ++at_;
                return true;
            }
            if (peek() != ',') {
                fail("',' expected");
                return false;
            }
            ++at_;
        }
    }

    bool number() {
        const std::size_t start = at_;
        if (peek() == '-') {
            ++at_;
        }
        auto digits = [&] {
            const std::size_t from = at_;
            while (peek() >= '0' && peek() <= '9') {
                ++at_;
            }
            return at_ > from;
        };
        if (peek() == '0') {
            ++at_;
        } else if (!digits()) {
            fail("value expected");
            return false;
        }
        if (peek() == '.') {
            ++at_;
            if (!digits()) {
                fail("digits expected after '.'");
                return false;
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') {
                ++at_;
            }
            if (!digits()) {
                fail("exponent digits expected");
                return false;
            }
        }
        return at_ > start;
    }

    bool string() {
        if (peek() != '"') {
            fail("string expected");
            return false;
        }
        ++at_;
        for (;;) {
            if (at_ >= text_.size()) {
                fail("unterminated string");
                return false;
            }
            const auto c = static_cast<std::uint8_t>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) {
                fail("raw control character in string");
                return false;
            }
            if (c == '\\') {
                ++at_;
                const char e = peek();
                if (e == 'u') {
                    for (int i = 1; i <= 4; ++i) {
                        const char h = at_ + i < text_.size() ? text_[at_ + i] : '\0';
                        if (!std::isxdigit(static_cast<unsigned char>(h))) {
                            fail("bad \\u escape");
                            return false;
                        }
                    }
                    at_ += 5;
                } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos &&
                           e != '\0') {
                    ++at_;
                } else {
                    fail("bad escape");
                    return false;
                }
                continue;
            }
            const int length = c < 0x80                 ? 1
                               : c >= 0xC2 && c <= 0xDF ? 2
                               : c >= 0xE0 && c <= 0xEF ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
            if (length == 0 || at_ + length > text_.size()) {
                fail("invalid UTF-8");
                return false;
            }
            for (int i = 1; i < length; ++i) {
                if ((static_cast<std::uint8_t>(text_[at_ + i]) & 0xC0) != 0x80) {
                    fail("invalid UTF-8");
                    return false;
                }
            }
            at_ += length;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string error_;
};

}  // namespace tarvelin::test
