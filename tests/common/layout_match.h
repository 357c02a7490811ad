// Whether a line could have been written with a layout of formatText: each
// conversion's text as the formatter writes it (%d, %c, %s, %.Nf, %.Ne, a
// minimum width, blanks in front when shorter), literal text as it stands.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

namespace tarvelin::test {

class LayoutMatch {
  public:
    // `line` with its line end, as the layout ends in one.
    static bool matches(std::string_view layout, std::string_view line) {
        LayoutMatch match(layout, line);
        return match.from(0, 0);
    }

  private:
    struct Conversion {
        int width = 0;
        int precision = 6;
        char kind = 0;
        std::size_t end = 0;  // just after it in the layout
    };

    LayoutMatch(std::string_view layout, std::string_view line) : layout_(layout), line_(line) {}

    Conversion conversionAt(std::size_t at) const {
        Conversion c;
        ++at;  // the '%'
        while (at < layout_.size() && layout_[at] >= '0' && layout_[at] <= '9') {
            c.width = c.width * 10 + (layout_[at++] - '0');
        }
        if (at < layout_.size() && layout_[at] == '.') {
            c.precision = 0;
            ++at;
            while (at < layout_.size() && layout_[at] >= '0' && layout_[at] <= '9') {
                c.precision = c.precision * 10 + (layout_[at++] - '0');
            }
        }
        c.kind = at < layout_.size() ? layout_[at] : 0;
        c.end = at + 1;
        return c;
    }

    static bool digits(std::string_view text, std::size_t count) {
        if (text.size() != count) {
            return false;
        }
        for (const char c : text) {
            if (c < '0' || c > '9') {
                return false;
            }
        }
        return true;
    }
    static std::string_view withoutSign(std::string_view text) {
        return !text.empty() && text.front() == '-' ? text.substr(1) : text;
    }

    // The text of a conversion without its padding.
    static bool isText(const Conversion& c, std::string_view text) {
        switch (c.kind) {
            case 'd': {
                std::int32_t value = 0;
                const auto [end, error] =
                    std::from_chars(text.data(), text.data() + text.size(), value);
                const std::string_view magnitude = withoutSign(text);
                return error == std::errc{} && end == text.data() + text.size() &&
                       (magnitude.size() == 1 || magnitude.front() != '0');
            }
            case 'f': {
                const std::string_view number = withoutSign(text);
                const std::size_t point = number.find('.');
                const std::string_view whole = number.substr(0, point);
                if (whole.empty() || !digits(whole, whole.size()) ||
                    (whole.size() > 1 && whole.front() == '0')) {
                    return false;
                }
                return c.precision == 0 ? point == std::string_view::npos
                                        : point != std::string_view::npos &&
                                              digits(number.substr(point + 1),
                                                     static_cast<std::size_t>(c.precision));
            }
            case 'e': {
                const std::string_view number = withoutSign(text);
                const std::size_t e = number.find('e');
                if (e == std::string_view::npos || e + 5 > number.size() ||
                    (number[e + 1] != '+' && number[e + 1] != '-') ||
                    !digits(number.substr(e + 2), number.size() - e - 2)) {
                    return false;
                }
                const std::string_view mantissa = number.substr(0, e);
                return c.precision == 0
                           ? digits(mantissa, 1)
                           : mantissa.size() == static_cast<std::size_t>(c.precision) + 2 &&
                                 digits(mantissa.substr(0, 1), 1) && mantissa[1] == '.' &&
                                 digits(mantissa.substr(2), static_cast<std::size_t>(c.precision));
            }
            default:
                return false;
        }
    }

    // The `size` characters of the line from `at` as the conversion's field.
    bool isField(const Conversion& c, std::size_t at, std::size_t size) const {
        const std::string_view field = line_.substr(at, size);
        if (field.find('\n') != std::string_view::npos ||
            size < static_cast<std::size_t>(c.width)) {
            return false;
        }
        if (c.kind == 's') {
            return true;  // any text, its own blanks included
        }
        if (c.kind == 'c') {
            return size == static_cast<std::size_t>(std::max(c.width, 1));
        }
        // Blanks in front only when the text is shorter than the width.
        const std::size_t first = field.find_first_not_of(' ');
        if (first == std::string_view::npos ||
            (first > 0 && size != static_cast<std::size_t>(c.width))) {
            return false;
        }
        return isText(c, field.substr(first));
    }

    bool from(std::size_t inLayout, std::size_t inLine) {
        if (inLayout == layout_.size()) {
            return inLine == line_.size();
        }
        if (!tried_.insert({inLayout, inLine}).second) {
            return false;  // failed from here before
        }
        if (layout_[inLayout] != '%' || layout_.substr(inLayout, 2) == "%%") {
            const std::size_t step = layout_[inLayout] == '%' ? 2 : 1;
            return inLine < line_.size() && line_[inLine] == layout_[inLayout] &&
                   from(inLayout + step, inLine + 1);
        }
        const Conversion c = conversionAt(inLayout);
        for (std::size_t size = 1; inLine + size <= line_.size(); ++size) {
            if (isField(c, inLine, size) && from(c.end, inLine + size)) {
                return true;
            }
        }
        // An empty text fills a %s field of no width.
        return c.kind == 's' && c.width == 0 && from(c.end, inLine);
    }

    std::string_view layout_;
    std::string_view line_;
    std::set<std::pair<std::size_t, std::size_t>> tried_;
};

}  // namespace tarvelin::test
