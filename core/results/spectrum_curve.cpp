/*
 * Reduces a curve to summaries of pixel columns for drawing, and finds the point nearest a plotted
 * x. The constructor records whether x is finite and non-decreasing, and it summarises y in blocks
 * of 32 points. For such data, columns places each pixel edge among the points, starting the
 * search where the earlier edges suggest. It then summarises each column with rangeOf, which reads
 * whole blocks from their summaries. Data out of order falls back to scanAll, a single pass over
 * every point. plottedX and dataX convert between data x and plotted x, so pixel edges can be
 * searched for in data order.
 */
#include "core/results/spectrum_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelin {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The x of the data at a plotted x: the same function, its own inverse.
double dataX(double plotted, XAxis axis) {
    if (axis == XAxis::asWritten) {
        return plotted;
    }
    // A plotted x not above 0 maps to infinity rather than NaN. An edge search then places it
    // after every finite x instead of comparing against NaN.
    return plotted > 0 ? 1e4 / plotted : infinity;
}

}  // namespace

double plottedX(double x, XAxis axis) {
    if (axis == XAxis::asWritten) {
        return x;
    }
    return x > 0 ? 1e4 / x : std::numeric_limits<double>::quiet_NaN();
}

SpectrumCurve::SpectrumCurve(const std::vector<double>& x, const std::vector<double>& y)
    : x_(x), y_(y), size_(std::min(x.size(), y.size())) {
    const std::size_t n = size();
    // Stops at the first non-finite or smaller x. ascending_ then stays false, and columns and
    // nearest scan every point.
    for (std::size_t i = 0; i < n && ascending_; ++i) {
        ascending_ = std::isfinite(x_[i]) && (i == 0 || x_[i] >= x_[i - 1]);
    }
    // One Block per 32 points, and the last block may be short: 70 points give blocks 0–31, 32–63
    // and 64–69.
    blocks_.reserve(n / blockSize + 1);
    for (std::size_t start = 0; start < n; start += blockSize) {
        Block block{infinity, -infinity, infinity, false};
        for (std::size_t i = start; i < std::min(n, start + blockSize); ++i) {
            const double value = y_[i];
            if (std::isfinite(value)) {
                block.any = true;
                block.least = std::min(block.least, value);
                block.greatest = std::max(block.greatest, value);
                // leastPositive stays infinity in a block with no y above 0. rangeOf reads it only
                // when the block's greatest is above 0.
                if (value > 0) {
                    block.leastPositive = std::min(block.leastPositive, value);
                }
            }
        }
        blocks_.push_back(block);
    }
}

std::optional<std::pair<double, double>> SpectrumCurve::xExtent(XAxis axis) const {
    double least = infinity;
    double greatest = -infinity;
    for (std::size_t i = 0; i < size(); ++i) {
        const double plotted = plottedX(x_[i], axis);
        if (std::isfinite(plotted) && std::isfinite(y_[i])) {
            least = std::min(least, plotted);
            greatest = std::max(greatest, plotted);
        }
    }
    if (least > greatest) {
        return std::nullopt;
    }
    return std::pair{least, greatest};
}

bool SpectrumCurve::counts(double y, bool positiveOnly) const {
    return std::isfinite(y) && (!positiveOnly || y > 0);
}

SpectrumCurve::Range SpectrumCurve::rangeOf(std::size_t from, std::size_t to, bool reversed,
                                            bool positiveOnly) const {
    Range range;
    std::size_t first = from;
    // Trims to the first and last counting points, so first and last are real values. The backward
    // loop needs no bound because the point at first counts.
    while (first < to && !counts(y_[first], positiveOnly)) {
        ++first;
    }
    if (first == to) {
        return range;
    }
    std::size_t last = to - 1;
    while (!counts(y_[last], positiveOnly)) {
        --last;
    }
    range.any = true;
    range.first = y_[reversed ? last : first];
    range.last = y_[reversed ? first : last];
    range.least = infinity;
    range.greatest = -infinity;
    const auto take = [&](double value) {
        if (counts(value, positiveOnly)) {
            range.least = std::min(range.least, value);
            range.greatest = std::max(range.greatest, value);
        }
    };
    // The points before the first whole block and after the last one one by
    // one, the whole blocks by their summaries.
    std::size_t i = first;
    // Example with first 5 and last 100: points 5–31 are taken one by one, blocks 32–63 and 64–95
    // by their summaries, then points 96–100 one by one.
    for (; i <= last && i % blockSize != 0; ++i) {
        take(y_[i]);
    }
    for (; i + blockSize <= last + 1; i += blockSize) {
        const Block& block = blocks_[i / blockSize];
        if (!block.any) {
            continue;
        }
        if (positiveOnly) {
            if (block.greatest > 0) {
                range.least = std::min(range.least, block.leastPositive);
                range.greatest = std::max(range.greatest, block.greatest);
            }
        } else {
            range.least = std::min(range.least, block.least);
            range.greatest = std::max(range.greatest, block.greatest);
        }
    }
    for (; i <= last; ++i) {
        take(y_[i]);
    }
    return range;
}

std::size_t SpectrumCurve::boundNear(double data, bool upper, std::size_t near) const {
    // Where `data` goes among the points: after those below it (and, for
    // `upper`, those equal to it). Looked for outward from `near`, in steps
    // that double, then halved: consecutive edges lie close together, and
    // the points between them are in the cache.
    const auto before = [&](std::size_t i) { return upper ? x_[i] <= data : x_[i] < data; };
    std::size_t low = 0;
    std::size_t high = size();
    std::size_t step = 1;
    // Example: near is 10 and x is below data up to index 17. Probes at 11, 13, 17 and 25 leave
    // low at 18 and high at 26, and the search over [18, 26) returns 18.
    if (near < size() && before(near)) {
        low = near + 1;
        while (low + step <= size() && before(low + step - 1)) {
            low += step;
            step *= 2;
        }
        high = std::min(size(), low + step);
    } else {
        // Otherwise the answer lies at or before near. high steps back by doubling steps until it
        // finds a point before data, and that point bounds the search from below.
        high = std::min(near, size());
        while (high >= step && !before(high - step)) {
            high -= step;
            step *= 2;
        }
        low = high >= step ? high - step + 1 : 0;
    }
    const auto begin = x_.begin();
    // The search runs on x_ within [low, high) and returns an index into the whole vector. This
    // needs x ascending, which columns checks before calling.
    const auto found = upper ? std::upper_bound(begin + static_cast<std::ptrdiff_t>(low),
                                                begin + static_cast<std::ptrdiff_t>(high), data)
                             : std::lower_bound(begin + static_cast<std::ptrdiff_t>(low),
                                                begin + static_cast<std::ptrdiff_t>(high), data);
    return static_cast<std::size_t>(found - begin);
}

void SpectrumCurve::addColumn(std::vector<Column>& out, double x, const Range& range) const {
    out.push_back({x, range.first, range.least, range.greatest, range.last});
}

void SpectrumCurve::columns(XAxis axis, double left, double right, int width, bool positiveOnly,
                            std::vector<Column>& out) const {
    out.clear();
    // Returns nothing for no width, an empty or backward span, a NaN bound or an infinite span.
    if (width <= 0 || !(right > left) || !std::isfinite(right - left)) {
        return;
    }
    if (!ascending_) {
        scanAll(axis, left, right, width, positiveOnly, out);
        return;
    }
    out.reserve(static_cast<std::size_t>(width) + 2);
    // Pixels per plotted unit. With left 1000, right 2000 and a width of 500, scale is 0.5, so
    // edge k lies at plotted x 1000 + 2k.
    const double scale = width / (right - left);
    const auto pixelOf = [&](std::size_t i) { return (plottedX(x_[i], axis) - left) * scale; };
    // A wavelength runs the other way from the wavenumber it is of.
    const bool reversed = axis == XAxis::wavelength;
    // Where each column's edge falls among the points, in the data's order:
    // a column holds the points from its left edge on, the last one those
    // at the right edge too.
    std::vector<std::size_t> edge(static_cast<std::size_t>(width) + 1);
    for (std::size_t k = 0; k < edge.size(); ++k) {
        const double data = dataX(left + static_cast<double>(k) / scale, axis);
        const bool last = k + 1 == edge.size();
        // Where the edges before it point to: points are about evenly spaced.
        std::size_t near = reversed ? size() : 0;
        if (k >= 2) {
            const auto step =
                static_cast<std::ptrdiff_t>(edge[k - 1]) - static_cast<std::ptrdiff_t>(edge[k - 2]);
            near = static_cast<std::size_t>(
                std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(edge[k - 1]) + step, 0,
                                           static_cast<std::ptrdiff_t>(size())));
        } else if (k == 1) {
            near = edge[0];
        }
        // A lower bound puts points equal to an edge in the column to its right. The last edge
        // takes an upper bound, so the view's right end is included. On the wavelength axis, index
        // order runs right to left, so the two choices swap.
        edge[k] = boundNear(data, reversed != last, near);
    }
    const std::size_t low = reversed ? edge.back() : edge.front();
    const std::size_t high = reversed ? edge.front() : edge.back();
    const auto beyond = [&](bool before) {
        // The nearest point outside the view on one side of the data's order.
        if (before) {
            for (std::size_t i = low; i-- > 0;) {
                if (counts(y_[i], positiveOnly)) {
                    return std::optional<std::size_t>(i);
                }
            }
        } else {
            for (std::size_t i = high; i < size(); ++i) {
                if (counts(y_[i], positiveOnly)) {
                    return std::optional<std::size_t>(i);
                }
            }
        }
        return std::optional<std::size_t>();
    };
    const auto point = [&](std::size_t i) {
        addColumn(out, pixelOf(i), Range{true, y_[i], y_[i], y_[i], y_[i]});
    };
    // On the plotted left lie the lower indices, unless the axis is reversed. The outside point
    // keeps its own pixel position, which may be negative.
    if (const auto left = beyond(!reversed)) {
        point(*left);
    }
    for (int p = 0; p < width; ++p) {
        const auto k = static_cast<std::size_t>(p);
        const std::size_t from = reversed ? edge[k + 1] : edge[k];
        const std::size_t to = reversed ? edge[k] : edge[k + 1];
        if (from >= to) {
            continue;
        }
        // A column with a single point is drawn at that point's own x, not at the column's centre.
        if (to - from == 1) {
            if (counts(y_[from], positiveOnly)) {
                point(from);
            }
            continue;
        }
        const Range range = rangeOf(from, to, reversed, positiveOnly);
        if (range.any) {
            addColumn(out, p + 0.5, range);
        }
    }
    if (const auto right = beyond(reversed)) {
        point(*right);
    }
}

void SpectrumCurve::scanAll(XAxis axis, double left, double right, int width, bool positiveOnly,
                            std::vector<Column>& out) const {
    std::vector<Range> ranges(static_cast<std::size_t>(width));
    const double scale = width / (right - left);
    for (std::size_t i = 0; i < size(); ++i) {
        const double pixel = (plottedX(x_[i], axis) - left) * scale;
        const double value = y_[i];
        // A NaN pixel fails both comparisons. Only pixels from 0 up to below width are kept, and
        // no point beyond the view is added.
        if (!(pixel >= 0 && pixel < width) || !counts(value, positiveOnly)) {
            continue;
        }
        Range& range = ranges[static_cast<std::size_t>(pixel)];
        // first is the earliest point in index order and last the latest. With data out of order,
        // these need not be the leftmost and rightmost points.
        if (!range.any) {
            range = {true, value, value, value, value};
        }
        range.least = std::min(range.least, value);
        range.greatest = std::max(range.greatest, value);
        range.last = value;
    }
    for (std::size_t p = 0; p < ranges.size(); ++p) {
        if (ranges[p].any) {
            addColumn(out, static_cast<double>(p) + 0.5, ranges[p]);
        }
    }
}

std::optional<std::size_t> SpectrumCurve::nearest(XAxis axis, double at) const {
    const auto distance = [&](std::size_t i) {
        const double d = std::abs(plottedX(x_[i], axis) - at);
        // A NaN distance comes from an x not above 0 on the wavelength axis. It counts as
        // infinite, so that point is never chosen.
        return std::isnan(d) ? infinity : d;
    };
    std::optional<std::size_t> best;
    const auto consider = [&](std::size_t i) {
        if (i < size() && std::isfinite(distance(i)) && (!best || distance(i) < distance(*best))) {
            best = i;
        }
    };
    if (ascending_) {
        const auto begin = x_.begin();
        const auto end = x_.begin() + static_cast<std::ptrdiff_t>(size());
        // The plotted x is monotonic in data x, so in ascending data the nearest point is one of
        // the two around at's data x.
        const auto i =
            static_cast<std::size_t>(std::lower_bound(begin, end, dataX(at, axis)) - begin);
        consider(i);
        if (i > 0) {
            consider(i - 1);
        }
        return best;
    }
    for (std::size_t i = 0; i < size(); ++i) {
        consider(i);
    }
    return best;
}

}  // namespace tarvelin
