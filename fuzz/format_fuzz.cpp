// The formatter against the exact reference of the test suite: any double
// (every bit pattern: subnormals, the largest values, infinities and NaNs),
// precisions 0..20, widths 0..40, left or right justified, every conversion.
// A first byte of 0xFF instead gives the rest as a format string, which must
// be formatted or refused with std::invalid_argument, nothing else.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/text/format.h"
#include "fuzz/fuzz_check.h"
#include "tests/common/exact_decimal.h"

namespace tarvelin::fuzz {
namespace {

// The input read from the front; missing bytes read as zeros.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    template <class T>
    T next() {
        unsigned char raw[sizeof(T)];
        for (unsigned char& byte : raw) {
            byte = next();
        }
        T value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }
    std::string_view rest() {
        const auto* begin = reinterpret_cast<const char*>(data_ + at_);
        const std::size_t count = size_ - at_;
        at_ = size_;
        return {begin, count};
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void checkAnyFormat(std::string_view format) {
    try {
        formatText(format, {1, 2.5, 'c', "text"});
    } catch (const std::invalid_argument&) {
        // a refused format: fine
    }
}

void checkConversion(Bytes& in) {
    const std::uint8_t flags = in.next();
    const char conversion = "fegdcs"[flags % 6];
    const bool leftJustify = (flags & 0x40) != 0;
    const bool withPrecision = (flags & 0x20) != 0;
    const int precision = in.next() % 21;
    const int width = in.next() % 41;

    std::string spec = "%";
    if (leftJustify) {
        spec += '-';
    }
    if (width > 0) {  // a width of 0 would be read as printf's '0' flag
        spec += std::to_string(width);
    }
    if (withPrecision) {
        spec += "." + std::to_string(precision);
    }
    spec += conversion;
    const std::string format = "<" + spec + "%%>";

    const int realPrecision = withPrecision ? precision : 6;
    std::string expected;
    std::string got;
    if (conversion == 'f' || conversion == 'e' || conversion == 'g') {
        const auto value = in.next<double>();
        expected = conversion == 'f'   ? test::oracleFixed(value, realPrecision)
                   : conversion == 'e' ? test::oracleScientific(value, realPrecision)
                                       : test::oracleGeneral(value, realPrecision);
        got = formatText(format, {value});
    } else {
        std::string text;
        std::string result;
        try {
            if (conversion == 'd') {
                const auto value = in.next<int>();
                text = std::to_string(value);
                result = formatText(format, {value});
            } else if (conversion == 'c') {
                const auto value = static_cast<char>(in.next());
                text = std::string(1, value);
                result = formatText(format, {value});
            } else {
                const std::string_view value = in.rest();
                text = std::string(value);
                result = formatText(format, {value});
            }
        } catch (const std::invalid_argument&) {
            require(withPrecision, format + " is refused");
            return;
        }
        require(!withPrecision, format + " takes a precision it should refuse");
        expected = text;
        got = result;
    }
    expected = "<" + test::oraclePadded(expected, width, leftJustify) + "%>";
    require(got == expected,
            format + ": " + shown(got) + ", the reference gives " + shown(expected));
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvelin::fuzz::Bytes in(data, size);
    if (size > 0 && data[0] == 0xFF) {
        in.next();
        tarvelin::fuzz::checkAnyFormat(in.rest());
    } else {
        tarvelin::fuzz::checkConversion(in);
    }
    return 0;
}
