#include "core/reading/fortran_format.h"

#include <cctype>
#include <stdexcept>

namespace tarvelin {

std::string EditDescriptor::name() const {
    switch (kind) {
        case Kind::skip:
            return std::to_string(width) + "X";
        case Kind::nextRecord:
            return "/";
        case Kind::position:
            return "T" + std::to_string(width);
        case Kind::scale:
            return std::to_string(width) + "P";
        case Kind::real:
            return letter + std::to_string(width) + "." + std::to_string(decimals);
        default:
            return letter + std::to_string(width);
    }
}

namespace {

// A format's items: a descriptor or a group, each with its repeat count.
struct FormatItem {
    int repeat = 1;
    bool isGroup = false;
    EditDescriptor descriptor;
    std::vector<FormatItem> group;
};

// Enough for any card; keeps a hostile repeat count from exhausting memory.
constexpr std::size_t maxDescriptors = 10000;

class FormatParser {
  public:
    explicit FormatParser(std::string_view text) : text_(text) {}

    FortranFormat parse() {
        FortranFormat format;
        format.text = std::string(text_);
        skipBlanks();
        if (peek() == '*' && text_.find_first_not_of(' ', at_ + 1) == std::string_view::npos) {
            format.listDirected = true;
            return format;
        }
        expect('(');
        const std::vector<FormatItem> items = parseList();
        expect(')');
        skipBlanks();
        if (at_ != text_.size()) {
            fail("text after the final ')'");
        }
        for (const FormatItem& item : items) {
            if (item.isGroup) {
                format.reversionStart = format.descriptors.size();
            }
            unroll(item, format.descriptors);
        }
        return format;
    }

  private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipBlanks() {
        while (peek() == ' ') {
            ++at_;
        }
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::invalid_argument("Fortran format \"" + std::string(text_) + "\", position " +
                                    std::to_string(at_ + 1) + ": " + what);
    }
    void expect(char c) {
        skipBlanks();
        if (peek() != c) {
            fail(std::string("'") + c + "' expected");
        }
        ++at_;
    }
    // Digits as a count, 0 when there are none.
    int number() {
        int value = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            value = value * 10 + (text_[at_++] - '0');
            if (value > 100000) {
                fail("number too large");
            }
        }
        return value;
    }

    std::vector<FormatItem> parseList() {
        std::vector<FormatItem> items;
        for (;;) {
            skipBlanks();
            if (peek() == ')') {
                if (items.empty()) {
                    fail("empty group");
                }
                return items;
            }
            if (peek() == ',') {
                if (items.empty()) {
                    fail("',' before any item");
                }
                ++at_;
                skipBlanks();
            }
            items.push_back(parseItem());
        }
    }

    FormatItem parseItem() {
        FormatItem item;
        // A sign only stands before a scale factor ("-1P").
        const bool negative = peek() == '-';
        if (negative) {
            ++at_;
        }
        const bool counted = std::isdigit(static_cast<unsigned char>(peek()));
        const int count = number();
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
        if (letter == 'P') {
            if (!counted) {
                fail("P needs a scale factor");
            }
            ++at_;
            item.descriptor.kind = EditDescriptor::Kind::scale;
            item.descriptor.letter = 'P';
            item.descriptor.width = negative ? -count : count;
            return item;
        }
        if (negative) {
            fail("a sign stands only before a scale factor (kP)");
        }
        if (counted && count == 0) {
            fail("a repeat count of 0");
        }
        item.repeat = counted ? count : 1;
        if (letter == '(') {
            ++at_;
            item.isGroup = true;
            item.group = parseList();
            expect(')');
            return item;
        }
        ++at_;
        EditDescriptor& d = item.descriptor;
        d.letter = letter;
        switch (letter) {
            case 'X':
                if (!counted) {
                    fail("X needs a count");
                }
                d.kind = EditDescriptor::Kind::skip;
                d.width = item.repeat;
                item.repeat = 1;
                return item;
            case '/':
                d.kind = EditDescriptor::Kind::nextRecord;
                return item;
            case 'T':
                if (counted) {
                    fail("T takes no repeat count");
                }
                d.kind = EditDescriptor::Kind::position;
                d.width = number();
                if (d.width == 0) {
                    fail("T needs a column");
                }
                return item;
            case 'I':
                d.kind = EditDescriptor::Kind::integer;
                break;
            case 'F':
            case 'E':
            case 'D':
                d.kind = EditDescriptor::Kind::real;
                break;
            case 'L':
                d.kind = EditDescriptor::Kind::logical;
                break;
            case 'A':
                d.kind = EditDescriptor::Kind::text;
                break;
            default:
                --at_;
                fail("an edit descriptor expected");
        }
        d.width = number();
        if (d.width == 0) {
            fail(std::string(1, letter) + " needs a width");
        }
        if (d.kind == EditDescriptor::Kind::real) {
            if (peek() != '.') {
                fail(std::string(1, letter) + " needs '.' and a number of decimals");
            }
            ++at_;
            if (!std::isdigit(static_cast<unsigned char>(peek()))) {
                fail("decimals expected");
            }
            d.decimals = number();
        }
        return item;
    }

    void unroll(const FormatItem& item, std::vector<EditDescriptor>& out) const {
        for (int i = 0; i < item.repeat; ++i) {
            if (item.isGroup) {
                for (const FormatItem& inner : item.group) {
                    unroll(inner, out);
                }
            } else {
                out.push_back(item.descriptor);
            }
            if (out.size() > maxDescriptors) {
                throw std::invalid_argument("Fortran format \"" + std::string(text_) +
                                            "\": too many edit descriptors");
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

FortranFormat parseFortranFormat(std::string_view text) {
    return FormatParser(text).parse();
}

}  // namespace tarvelin
