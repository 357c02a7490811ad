// A curve reduced to pixel columns gives, column by column, what every one
// of its points gives when each is put in its column one at a time.
#include "core/results/spectrum_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/results/results_file.h"

namespace tarvelin {
namespace {

// The summary the test expects for one pixel column: the first and last value in plot order, and
// the least and greatest of all values that fall in it.
struct Expected {
    double first;
    double least;
    double greatest;
    double last;
};

// Every point put in its column, in the plot's order.
std::map<long, Expected> pointByPoint(const std::vector<double>& x, const std::vector<double>& y,
                                      XAxis axis, double left, double right, int width,
                                      bool positiveOnly) {
    // Indices are sorted, not the points themselves, so each y stays paired with its x;
    // stable_sort keeps input order among points with equal plotted x, which fixes which one
    // counts as first and last.
    std::vector<std::size_t> order(x.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return plottedX(x[a], axis) < plottedX(x[b], axis);
    });
    std::map<long, Expected> columns;
    for (const std::size_t i : order) {
        // With view 500 to 20500 over 1280 pixels, x = 3000.5 gives (2500.5) * 1280 / 20000 =
        // 160.032, so it lands in column 160 after truncation.
        const double pixel = (plottedX(x[i], axis) - left) * width / (right - left);
        // The negated test also drops a NaN pixel; points outside [0, width), non-finite y, and,
        // for a log plot, y at or below 0 never reach a column.
        if (!(pixel >= 0 && pixel < width) || !std::isfinite(y[i]) || (positiveOnly && y[i] <= 0)) {
            continue;
        }
        // try_emplace seeds all four fields only from a column's first point; the later points
        // change only least, greatest and last.
        const auto [at, added] =
            columns.try_emplace(static_cast<long>(pixel), Expected{y[i], y[i], y[i], y[i]});
        Expected& column = at->second;
        column.least = std::min(column.least, y[i]);
        column.greatest = std::max(column.greatest, y[i]);
        column.last = y[i];
    }
    return columns;
}

// Where x is not in order, a column's first and last point are not told.
void expectColumns(const std::vector<double>& x, const std::vector<double>& y, XAxis axis,
                   double left, double right, int width, bool positiveOnly) {
    // The shuffled spectrum fails this check, so for it only least and greatest are compared.
    const bool ordered = std::is_sorted(x.begin(), x.end());
    SCOPED_TRACE("view " + std::to_string(left) + " to " + std::to_string(right) + " over " +
                 std::to_string(width) + (axis == XAxis::wavelength ? " px, wavelength" : " px") +
                 (positiveOnly ? ", log" : ""));
    const SpectrumCurve curve(x, y);
    std::vector<SpectrumCurve::Column> columns;
    curve.columns(axis, left, right, width, positiveOnly, columns);
    const std::map<long, Expected> expected =
        pointByPoint(x, y, axis, left, right, width, positiveOnly);
    std::map<long, Expected> got;
    // Columns whose x lies beyond [0, width] are the points just outside the view that a line runs
    // to. They may stand only first or last and are left out of the comparison.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const SpectrumCurve::Column& c = columns[i];
        if (i > 0) {
            EXPECT_GT(c.x, columns[i - 1].x) << "columns from left to right";
        }
        if (c.x < 0 || c.x > width) {
            EXPECT_TRUE(i == 0 || i + 1 == columns.size()) << "a point beyond the view inside it";
            continue;
        }
        // The key is truncated the same way as in pointByPoint, so x = 160.032 and pixel 160 meet.
        got[static_cast<long>(c.x)] = {c.first, c.least, c.greatest, c.last};
    }
    // Equal sizes plus every expected key being present proves that both hold the same set of
    // columns.
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [pixel, column] : expected) {
        ASSERT_TRUE(got.count(pixel)) << "column " << pixel;
        const Expected& mine = got.at(pixel);
        EXPECT_EQ(mine.least, column.least) << "column " << pixel;
        EXPECT_EQ(mine.greatest, column.greatest) << "column " << pixel;
        if (ordered) {
            EXPECT_EQ(mine.first, column.first) << "column " << pixel;
            EXPECT_EQ(mine.last, column.last) << "column " << pixel;
        }
    }
}

// 20 000 points at half-integral wavenumbers 500.5 ...; a few blank, some
// below 0.
struct Spectrum {
    std::vector<double> x;
    std::vector<double> y;
};
Spectrum spectrum(bool shuffled) {
    Spectrum s;
    for (int i = 0; i < 20000; ++i) {
        // 7919 shares no factor with 20000, so i * 7919 % 20000 visits every value 0 to 19999
        // once, and the shuffled spectrum holds the same points as the ordered one.
        const int at = shuffled ? (i * 7919) % 20000 : i;
        s.x.push_back(500.5 + at);
        // at = 0, 997, 1994 and so on are blank, so x = 500.5 is one of them. The sine factor
        // makes about half the values negative, which the log runs drop.
        s.y.push_back(at % 997 == 0 ? blankValue : std::sin(at * 0.37) * (1.0 + at % 13));
    }
    return s;
}

TEST(SpectrumCurve, ColumnsHoldWhatTheirPointsHold) {
    for (const bool shuffled : {false, true}) {
        const Spectrum s = spectrum(shuffled);
        for (const bool log : {false, true}) {
            // All of it, dense; a part; a part with fewer points than pixels.
            expectColumns(s.x, s.y, XAxis::asWritten, 500, 20500, 1280, log);
            // 300 points into 299 columns, so some columns hold two points.
            expectColumns(s.x, s.y, XAxis::asWritten, 3000, 3300, 299, log);
            // 10 points over 600 pixels, so most columns stay empty.
            expectColumns(s.x, s.y, XAxis::asWritten, 3000, 3010, 600, log);
            expectColumns(s.x, s.y, XAxis::wavelength, 0.5, 20.0, 1280, log);
            expectColumns(s.x, s.y, XAxis::wavelength, 2.9, 3.0, 640, log);
        }
    }
}

TEST(SpectrumCurve, ALineRunsToThePointsBeyondTheView) {
    const Spectrum s = spectrum(false);
    const SpectrumCurve curve(s.x, s.y);
    std::vector<SpectrumCurve::Column> columns;
    // No point inside, between 3000.5 and 3001.5: the two beside it.
    curve.columns(XAxis::asWritten, 3000.6, 3001.4, 100, false, columns);
    ASSERT_EQ(columns.size(), 2U);
    EXPECT_EQ(columns[0].first, s.y[2500]);
    EXPECT_NEAR(columns[0].x, -12.5, 1e-6);
    EXPECT_EQ(columns[1].first, s.y[2501]);
    EXPECT_NEAR(columns[1].x, 112.5, 1e-6);
    // As wavelength, the larger wavenumber stands on the left.
    curve.columns(XAxis::wavelength, 1e4 / 3001.4, 1e4 / 3000.6, 100, false, columns);
    ASSERT_EQ(columns.size(), 2U);
    EXPECT_EQ(columns[0].first, s.y[2501]);
    EXPECT_EQ(columns[1].first, s.y[2500]);
}

TEST(SpectrumCurve, TheViewHoldsThePointsAtItsEdges) {
    const std::vector<double> x = {1.0, 2.0, 3.0};
    const std::vector<double> y = {1.0, 5.0, 3.0};
    const SpectrumCurve curve(x, y);
    std::vector<SpectrumCurve::Column> columns;
    for (const XAxis axis : {XAxis::asWritten, XAxis::wavelength}) {
        // The points at x = 1 and 3 map exactly to pixels 0 and 10; a point on the right edge is
        // kept as the last column.
        const double left = axis == XAxis::asWritten ? 1.0 : 1e4 / 3.0;
        const double right = axis == XAxis::asWritten ? 3.0 : 1e4 / 1.0;
        curve.columns(axis, left, right, 10, false, columns);
        ASSERT_EQ(columns.size(), 3U);
        EXPECT_DOUBLE_EQ(columns.front().x, 0.0);
        EXPECT_DOUBLE_EQ(columns.back().x, 10.0);
        EXPECT_EQ(columns.front().first, axis == XAxis::asWritten ? 1.0 : 3.0);
        EXPECT_EQ(columns.back().first, axis == XAxis::asWritten ? 3.0 : 1.0);
    }
}

TEST(SpectrumCurve, FindsTheNearestPoint) {
    for (const bool shuffled : {false, true}) {
        const Spectrum s = spectrum(shuffled);
        const SpectrumCurve curve(s.x, s.y);
        // 400 lies below every point and 99999 above every point; 1234.9 is 0.4 from 1234.5 and
        // 0.6 from 1235.5. The brute force below includes the blank 500.5, so 500.4 expects it.
        for (const double at : {400.0, 500.4, 1234.6, 1234.9, 99999.0}) {
            double nearest = s.x[0];
            for (const double x : s.x) {
                nearest = std::abs(x - at) < std::abs(nearest - at) ? x : nearest;
            }
            const auto i = curve.nearest(XAxis::asWritten, at);
            ASSERT_TRUE(i);
            EXPECT_EQ(s.x[*i], nearest) << at;
        }
        const auto i = curve.nearest(XAxis::wavelength, 1e4 / 1234.6);
        ASSERT_TRUE(i);
        EXPECT_EQ(s.x[*i], 1234.5);
        const auto extent = curve.xExtent(XAxis::wavelength);
        ASSERT_TRUE(extent);
        EXPECT_DOUBLE_EQ(extent->first, 1e4 / 20499.5);
        // The extent skips the blank first point while nearest above does not.
        EXPECT_DOUBLE_EQ(extent->second, 1e4 / 501.5);  // 500.5 is blank
    }
    const std::vector<double> none;
    // An empty curve yields no index rather than a default one.
    EXPECT_FALSE(SpectrumCurve(none, none).nearest(XAxis::asWritten, 1.0));
}

}  // namespace
}  // namespace tarvelin
