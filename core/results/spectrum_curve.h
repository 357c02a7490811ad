// A curve of a spectrum (x, y) reduced to what a plot's pixel columns show:
// of the points that fall in a column, the first, the least, the greatest
// and the last value, so that a million points draw as a few thousand
// whatever the zoom. x is a wavenumber (cm-1), plotted as it is or as the
// wavelength 10000 / x (micrometres).
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelin {

enum class XAxis { asWritten, wavelength };

// x as plotted: itself, or 10000 / x (NaN for an x not above 0).
double plottedX(double x, XAxis axis);

class SpectrumCurve {
  public:
    // The values are referred to, not copied: they must outlive the curve. A
    // blank or non-finite y is no point.
    SpectrumCurve(const std::vector<double>& x, const std::vector<double>& y);

    std::size_t size() const { return size_; }
    double x(std::size_t i) const { return x_[i]; }
    double y(std::size_t i) const { return y_[i]; }

    // The least and greatest plotted x of the points; nothing without one.
    std::optional<std::pair<double, double>> xExtent(XAxis axis) const;

    // A pixel column, or a point of its own where a column holds one point:
    // `x` its position in pixels (a point's own), the values unscaled.
    struct Column {
        double x;
        double first;
        double least;
        double greatest;
        double last;
    };
    // The columns of the view from plotted x `left` to `right` (both
    // included) over `width` pixels, from left to right, and the nearest
    // point beyond each side (outside 0..width) so that a line runs to the
    // edge. With `positiveOnly`
    // (a log scale) a y not above 0 is no point. `out` is filled anew.
    void columns(XAxis axis, double left, double right, int width, bool positiveOnly,
                 std::vector<Column>& out) const;

    // The point whose plotted x is nearest `at` (its y may be blank).
    std::optional<std::size_t> nearest(XAxis axis, double at) const;

  private:
    struct Range {
        bool any = false;
        double first = 0;
        double least = 0;
        double greatest = 0;
        double last = 0;
    };
    bool counts(double y, bool positiveOnly) const;
    // Points [from, to) in index order; `reversed`: first and last in the
    // plot's order, which runs backwards.
    Range rangeOf(std::size_t from, std::size_t to, bool reversed, bool positiveOnly) const;
    void addColumn(std::vector<Column>& out, double x, const Range& range) const;
    std::size_t boundNear(double data, bool upper, std::size_t near) const;
    void scanAll(XAxis axis, double left, double right, int width, bool positiveOnly,
                 std::vector<Column>& out) const;

    static constexpr std::size_t blockSize = 32;
    struct Block {
        double least;
        double greatest;
        double leastPositive;
        bool any;
    };

    const std::vector<double>& x_;
    const std::vector<double>& y_;
    std::size_t size_;
    bool ascending_ = true;  // x ascending and finite: columns by binary search
    std::vector<Block> blocks_;
};

}  // namespace tarvelin
