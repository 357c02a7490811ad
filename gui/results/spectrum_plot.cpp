/*
 * Plots spectrum curves against x in a widget that the user pans, zooms and reads with a marker.
 * The x view is held as left_ and right_ in plotted units (x as written, or µm when wavelength
 * mode converts wavenumber curves), and the y view as bottom_ and top_ in scaled units (log10 of
 * the value when log_ is set); yFitted_ says whether y follows the data in view. Changes to x go
 * through setView, which refits y when fitted, refreshes the marker, emits viewChanged and
 * schedules a repaint. Each paint asks every curve for its columns in view (x measured in pixels
 * from the area's left), fits y from them, then draws axes, curves, marker, rubber band and
 * legend.
 */
#include "gui/results/spectrum_plot.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStaticText>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/results/results_file.h"
#include "core/results/results_text.h"

namespace tarvelin {

namespace {

// Formats through shortNumber; used for tick labels and the readout alike.
QString number(double value) {
    return QString::fromStdString(shortNumber(value));
}

// A step of 1, 2 or 5 times a power of ten giving about `count` steps.
double niceStep(double span, int count) {
    // Guards count below 1. Example: span 37 in 5 steps gives raw 7.4, magnitude 1, normal 7.4,
    // which rounds to 10, so the step is 10; span 0.42 in 4 gives raw 0.105, magnitude 0.1, normal
    // 1.05, so the step is 0.1.
    const double raw = span / std::max(count, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    // The thresholds 1.5, 3 and 7 pick the nearest of 1, 2, 5 and 10 on a roughly logarithmic
    // basis.
    const double nice = normal < 1.5 ? 1 : (normal < 3 ? 2 : (normal < 7 ? 5 : 10));
    return nice * magnitude;
}

std::vector<double> ticks(double from, double to, int count) {
    std::vector<double> at;
    // Nothing for an empty or reversed range; the negated comparison also catches NaN, and the
    // finiteness test catches an infinite span.
    if (!(to > from) || !std::isfinite(to - from)) {
        return at;
    }
    const double step = niceStep(to - from, count);
    // Starts at the first multiple of the step at or above `from`; the tiny tolerance keeps the
    // last tick when accumulated rounding puts it just past `to`. Example: 3 to 40 with count 5
    // gives step 10 and ticks 10, 20, 30, 40.
    for (double tick = std::ceil(from / step) * step; tick <= to + step * 1e-9; tick += step) {
        // Accumulated addition can leave something like 1e-17 where zero belongs; snapping it
        // keeps the label reading 0.
        at.push_back(std::abs(tick) < step * 1e-9 ? 0.0 : tick);
        // A cap of 101 ticks bounds the loop whatever the step turns out to be.
        if (at.size() > 100) {
            break;
        }
    }
    return at;
}

// Ticks of a log scale from 10^low to 10^high, as values: whole decades
// where there are two or more, 1, 2 and 5 times them over one or more, else
// round values between.
std::vector<double> logTicks(double low, double high, int count) {
    std::vector<double> at;
    // Here low and high are exponents. Example: -1.3 to 2.4 with count 5 gives a step of 1 and
    // exponents -1, 0, 1, 2, so ticks at 0.1, 1, 10 and 100; a fractional step would leave
    // non-whole exponents, which are dropped.
    if (high - low >= 2) {
        for (const double decade : ticks(low, high, count)) {
            if (decade == std::floor(decade)) {
                at.push_back(std::pow(10.0, decade));
            }
        }
        return at;
    }
    // Example: 0.2 to 1.1 tries 1, 2, 5 and 10, 20, 50; only 2, 5 and 10 have logarithms within
    // the range.
    if (high - low >= 0.7) {
        for (double decade = std::floor(low); decade <= high; ++decade) {
            for (const double times : {1.0, 2.0, 5.0}) {
                const double value = times * std::pow(10.0, decade);
                const double position = std::log10(value);
                if (position >= low && position <= high) {
                    at.push_back(value);
                }
            }
        }
        return at;
    }
    // Under 0.7 of a decade, plain round values between the two ends; the caller maps them back
    // through scaledY.
    return ticks(std::pow(10.0, low), std::pow(10.0, high), count);
}

// Each notch multiplies the visible x span by 0.85; a backward notch divides by it.
constexpr double wheelZoom = 0.85;  // per notch of the wheel
// Plus narrows the span to 80%; minus widens it by 1/0.8, that is 1.25.
constexpr double keyZoom = 0.8;
// Arrow keys move the view by a tenth of its width or height.
constexpr double keyPan = 0.1;

}  // namespace

// A cosmetic pen of width 1 stays one device pixel wide whatever transform is set; it serves dense
// curves and the plot frame.
QPen densePen(const QColor& color) {
    QPen pen(color, 1);
    pen.setCosmetic(true);
    return pen;
}

// Strong focus lets the keys work after a click or Tab, and mouse tracking moves the marker
// without a button held.
SpectrumPlot::SpectrumPlot(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(320, 240);
    setAccessibleName(QStringLiteral("Spectrum plot"));
    setAccessibleDescription(
        QStringLiteral("Arrow keys move the view, + and - zoom, Home shows everything, "
                       "Shift with Left or Right moves the readout point by point"));
    // The paint event fills the whole widget white first, so Qt need not erase the background
    // before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A first set of curves, after none, frames everything; later sets keep the user's x view and
// refit y only while it is fitted. The marker's readout is rebuilt since the values under it
// changed.
void SpectrumPlot::setCurves(std::vector<PlotCurve> curves) {
    const bool first = curves_.empty();
    curves_ = std::move(curves);
    if (first) {
        showAll();
    } else if (yFitted_) {
        fitY();
    }
    moveMarker(marker_);
    update();
}

// Only curves whose x is a wavenumber are converted; any other curve keeps x as written even in
// wavelength mode.
XAxis SpectrumPlot::axisOf(const PlotCurve& curve) const {
    return wavelength_ && curve.wavenumber ? XAxis::wavelength : XAxis::asWritten;
}

void SpectrumPlot::setWavelength(bool wavelength) {
    if (wavelength == wavelength_) {
        return;
    }
    wavelength_ = wavelength;
    // The same part of the spectrum, the other way round.
    if (left_ > 0 && right_ > left_) {
        // Wavelength in µm is 1e4 over wavenumber in cm-1, and the reciprocal swaps the ends: a
        // view of 1000 to 2000 cm-1 becomes 5 to 10 µm. A view reaching zero or below has no such
        // image, so everything is shown instead.
        setView(1e4 / right_, 1e4 / left_);
    } else {
        showAll();
    }
    if (marker_) {
        // The marker converts the same way; at zero or below it is dropped.
        moveMarker(*marker_ > 0 ? std::optional<double>(1e4 / *marker_) : std::nullopt);
    }
}

void SpectrumPlot::setLogScale(bool log) {
    if (log == log_) {
        return;
    }
    log_ = log;
    // bottom_ and top_ are in the old scale's units after the switch, so y is refitted rather than
    // kept.
    yFitted_ = true;
    fitY();
    emit viewChanged();
    update();
}

double SpectrumPlot::scaledY(double y) const {
    // In log mode a value of zero or below becomes NaN, which the callers test for and skip.
    return log_ ? (y > 0 ? std::log10(y) : std::numeric_limits<double>::quiet_NaN()) : y;
}

// bottom() and top() give the y view in data units, undoing the log10 when log_ is set.
double SpectrumPlot::bottom() const {
    return log_ ? std::pow(10.0, bottom_) : bottom_;
}

double SpectrumPlot::top() const {
    return log_ ? std::pow(10.0, top_) : top_;
}

QRectF SpectrumPlot::plotArea() const {
    // Room for the labels, measured once for the font; whole pixels: the
    // raster engine clips to a whole rectangle fastest.
    if (!margins_.isValid()) {
        // Margins are cached in margins_ until a font change clears them: the width of a long
        // number label plus 14 on the left, two text lines (tick labels and axis title) plus 14
        // below.
        const QFontMetrics metrics = fontMetrics();
        margins_ = QSize(metrics.horizontalAdvance(QStringLiteral("-8.88888e-88")) + 14,
                         metrics.height() * 2 + 14);
    }
    const int left = margins_.width();
    // Ten pixels above and 14 to the right; the area never shrinks below 10 by 10, so the
    // divisions by its size stay finite.
    return QRectF(left, 10, std::max(10, width() - left - 14),
                  std::max(10, height() - 10 - margins_.height()));
}

void SpectrumPlot::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // Both caches were measured or laid out with the old font.
        margins_ = QSize();
        texts_.clear();
    }
    QWidget::changeEvent(event);
}

// Example: view 0 to 100 over an area from 80 wide 400 puts x = 25 at 80 + 0.25 × 400 = 180. y is
// scaled first, so in log mode it is placed by its logarithm.
QPointF SpectrumPlot::toWidget(double x, double y) const {
    const QRectF area = plotArea();
    return {area.left() + (x - left_) / (right_ - left_) * area.width(),
            area.bottom() - (scaledY(y) - bottom_) / (top_ - bottom_) * area.height()};
}

// The inverse of toWidget's x mapping, used for the wheel, the pointer and the band.
double SpectrumPlot::plottedXAt(double widgetX) const {
    const QRectF area = plotArea();
    return left_ + (widgetX - area.left()) / area.width() * (right_ - left_);
}

// The union of every curve's x extent in its own plotted units.
void SpectrumPlot::showAll() {
    double least = std::numeric_limits<double>::infinity();
    double greatest = -least;
    for (const PlotCurve& curve : curves_) {
        if (const auto extent = curve.curve->xExtent(axisOf(curve))) {
            least = std::min(least, extent->first);
            greatest = std::max(greatest, extent->second);
        }
    }
    // With no extent at all the view falls back to 0 to 1, or 1 to 2 in wavelength mode so that
    // the reciprocal stays defined; a single x is widened by 1%, at least 1e-6: 500 becomes 495 to
    // 505.
    if (least > greatest) {
        least = wavelength_ ? 1.0 : 0.0;
        greatest = least + 1.0;
    } else if (least == greatest) {
        const double room = std::max(std::abs(least) * 0.01, 1e-6);
        least -= room;
        greatest += room;
    }
    yFitted_ = true;
    setView(least, greatest);
}

void SpectrumPlot::setView(double left, double right) {
    // Rejected views leave the old one in place, so zooming simply stops. Example: near 1000 a
    // span must exceed 1e-9.
    if (!(right > left) || !std::isfinite(right - left) ||
        (right - left) < 1e-12 * std::max(std::abs(left), std::abs(right))) {
        return;  // no narrower than the numbers can tell apart
    }
    left_ = left;
    right_ = right;
    // Only a fitted y follows the new x range; a range chosen by band or pan is kept.
    if (yFitted_) {
        fitY();
    }
    if (marker_) {
        moveMarker(marker_);
    }
    emit viewChanged();
    update();
}

void SpectrumPlot::zoomX(double factor, double at) {
    // Keeps `at` still on the screen. Example: view 0 to 100, factor 0.85 at 50 gives 7.5 to 92.5.
    setView(at - (at - left_) * factor, at + (right_ - at) * factor);
}

void SpectrumPlot::pan(double right, double up) {
    // Fractions of the current view; moving y by hand ends fitting before setView runs, so setView
    // does not fit it back.
    if (up != 0) {
        const double shift = (top_ - bottom_) * up;
        bottom_ += shift;
        top_ += shift;
        yFitted_ = false;
    }
    const double shift = (right_ - left_) * right;
    setView(left_ + shift, right_ + shift);
}

SpectrumPlot::CurveColumns SpectrumPlot::columnsInView() const {
    // One column list per curve, in the order of curves_, for the area's width in whole pixels.
    const int width = static_cast<int>(plotArea().width());
    CurveColumns columns(curves_.size());
    for (std::size_t i = 0; i < curves_.size(); ++i) {
        curves_[i].curve->columns(axisOf(curves_[i]), left_, right_, width, log_, columns[i]);
    }
    return columns;
}

void SpectrumPlot::fitY(const CurveColumns& columns) {
    const double width = static_cast<int>(plotArea().width());
    double least = std::numeric_limits<double>::infinity();
    double greatest = -least;
    for (const auto& curve : columns) {
        for (const SpectrumCurve::Column& column : curve) {
            // Only columns inside the area count, so points just beyond the edges do not stretch
            // y.
            if (column.x >= 0 && column.x <= width) {
                least = std::min(least, column.least);
                greatest = std::max(greatest, column.greatest);
            }
        }
    }
    if (least > greatest) {
        // With no data in view, y shows 0 to 1, or 0.1 to 1 in log mode.
        bottom_ = log_ ? -1.0 : 0.0;
        top_ = log_ ? 0.0 : 1.0;
        return;
    }
    double low = scaledY(least);
    double high = scaledY(greatest);
    // A flat run is widened by 5% of its value, or by 1 around zero. Example: all values 2 give
    // 1.9 to 2.1, then the margin below makes it 1.89 to 2.11.
    if (high - low < 1e-12 * std::max(std::abs(low), std::abs(high)) || high == low) {
        const double room = low == 0 ? 1.0 : std::abs(low) * 0.05;
        low -= room;
        high += room;
    }
    // Five percent of the span on each side keeps peaks off the frame.
    const double margin = (high - low) * 0.05;
    bottom_ = low - margin;
    top_ = high + margin;
}

QString SpectrumPlot::readoutAt(double x) const {
    QStringList parts;
    const bool anyWavenumber = std::any_of(curves_.begin(), curves_.end(),
                                           [](const PlotCurve& c) { return c.wavenumber; });
    // When any curve is in wavenumbers and x is positive, x is given in both units, the plotted
    // one first.
    if (anyWavenumber && x > 0) {
        parts << (wavelength_ ? number(x) + QStringLiteral(" µm (") + number(1e4 / x) +
                                    QStringLiteral(" cm-1)")
                              : number(x) + QStringLiteral(" cm-1 (") + number(1e4 / x) +
                                    QStringLiteral(" µm)"));
    } else {
        parts << QStringLiteral("x ") + number(x);
    }
    for (const PlotCurve& curve : curves_) {
        const XAxis axis = axisOf(curve);
        // Curves with no sample near x are left out of the readout.
        const auto i = curve.curve->nearest(axis, x);
        if (!i) {
            continue;
        }
        const double value = curve.curve->y(*i);
        // isBlank values are named rather than printed as numbers.
        const QString shown = isBlank(value) ? QStringLiteral("blank") : number(value);
        // Each curve reports its own nearest sample's x, with cm-1 appended for wavenumber curves,
        // so overlaid files with different grids can be told apart.
        QString where = number(curve.curve->x(*i));
        where += curve.wavenumber ? QStringLiteral(" cm-1") : QString();
        parts << curve.label + QStringLiteral(" = ") + shown +
                     (curve.unit.isEmpty() ? QString() : QStringLiteral(" ") + curve.unit) +
                     QStringLiteral(" at ") + where;
    }
    return parts.join(QStringLiteral("; "));
}

void SpectrumPlot::moveMarker(std::optional<double> x) {
    marker_ = x;
    const QString text = x && !curves_.empty() ? readoutAt(*x) : QString();
    // The signal is sent only when the text changes, not on every pointer move over the same
    // sample.
    if (text != readout_) {
        readout_ = text;
        emit readoutChanged(readout_);
    }
    update();
}

QImage SpectrumPlot::picture() const {
    // grab is not const, hence the cast; the image is the widget as it is painted now, axes and
    // legend included.
    return const_cast<SpectrumPlot*>(this)->grab().toImage();
}

void SpectrumPlot::paintEvent(QPaintEvent*) {
    // Each curve's columns once, for the fit and the drawing.
    const CurveColumns columns = columnsInView();
    if (yFitted_) {
        fitY(columns);
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRectF area = plotArea();
    if (curves_.empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No spectrum to show: open a tape7, a .7sc or plot data, "
                                        "and choose its columns"));
        return;
    }
    drawAxes(painter, area);
    painter.save();
    // One pixel beyond the area, since pullIn stops lines one pixel past each edge; those ends
    // then reach the frame.
    painter.setClipRect(area.toRect().adjusted(-1, -1, 1, 1));
    drawCurves(painter, area, columns);
    if (marker_) {
        // Only the x of the widget point is used; the y given does not matter.
        const double x = toWidget(*marker_, 0).x();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const PlotCurve& curve : curves_) {
            const auto i = curve.curve->nearest(axisOf(curve), *marker_);
            // Dots only at samples drawable in the current scale: in log mode a value of zero or
            // below gives NaN and is skipped.
            if (i && std::isfinite(scaledY(curve.curve->y(*i)))) {
                painter.setPen(QPen(curve.color, 1.5));
                painter.setBrush(Qt::white);
                painter.drawEllipse(
                    toWidget(plottedX(curve.curve->x(*i), axisOf(curve)), curve.curve->y(*i)), 3.5,
                    3.5);
            }
        }
    }
    if (drag_ == Drag::band) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(40, 40, 160), 1, Qt::DashLine));
        painter.setBrush(QColor(40, 40, 160, 30));
        painter.drawRect(QRectF(dragFrom_, dragTo_).normalized());
    }
    painter.restore();
    drawLegend(painter, area);
}

void SpectrumPlot::drawAxes(QPainter& painter, const QRectF& area) const {
    const QFontMetrics metrics = fontMetrics();
    const QColor grid(228, 228, 228);
    const QColor text = palette().color(QPalette::Text);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The grid first, the labels over nothing; its lines are rectangles a
    // pixel wide, which the raster engine fills far faster than it draws lines.
    std::vector<QRect> gridLines;
    std::vector<std::pair<QPointF, QString>> labels;  // each at its top left
    // About one x label per 110 pixels and one y label per 50, never fewer than two.
    const int xCount = std::max(2, static_cast<int>(area.width() / 110));
    for (const double tick : ticks(left_, right_, xCount)) {
        const double x = area.left() + (tick - left_) / (right_ - left_) * area.width();
        gridLines.push_back(QRect(static_cast<int>(x), static_cast<int>(area.top()), 1,
                                  static_cast<int>(area.height())));
        const QString label = number(tick);
        // Centred under its line, but never cut by the widget's edge.
        const double labelWidth = staticText(label).size().width();
        // The upper bound keeps the label two pixels inside the widget's right edge.
        const double labelLeft = std::clamp(x - labelWidth / 2.0, 0.0, width() - labelWidth - 2.0);
        labels.push_back({QPointF(labelLeft, area.bottom() + 4), label});
    }
    const int yCount = std::max(2, static_cast<int>(area.height() / 50));
    const std::vector<double> yTicks =
        log_ ? logTicks(bottom_, top_, yCount) : ticks(bottom_, top_, yCount);
    for (const double tick : yTicks) {
        const double at = scaledY(tick);
        // A tick that does not survive scaling, such as a 0 in log mode, is skipped.
        if (!std::isfinite(at)) {
            continue;
        }
        const double y = area.bottom() - (at - bottom_) / (top_ - bottom_) * area.height();
        gridLines.push_back(QRect(static_cast<int>(area.left()), static_cast<int>(y),
                                  static_cast<int>(area.width()), 1));
        const QString label = number(tick);
        const QSizeF size = staticText(label).size();
        labels.push_back({QPointF(area.left() - 6 - size.width(), y - size.height() / 2.0), label});
    }
    for (const QRect& line : gridLines) {
        painter.fillRect(line, grid);
    }
    painter.setPen(densePen(text));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    const bool anyWavenumber = std::any_of(curves_.begin(), curves_.end(),
                                           [](const PlotCurve& c) { return c.wavenumber; });
    const QString xTitle = !anyWavenumber ? QStringLiteral("x as written")
                           : wavelength_  ? QStringLiteral("Wavelength (µm)")
                                          : QStringLiteral("Wavenumber (cm-1)");
    labels.push_back({QPointF(area.center().x() - staticText(xTitle).size().width() / 2.0,
                              area.bottom() + 6 + metrics.height()),
                      xTitle});
    // curves_ is never empty here: paintEvent returns before drawing axes when it is.
    QString yTitle = curves_.front().unit;
    for (const PlotCurve& curve : curves_) {
        if (curve.unit != yTitle) {
            yTitle = QStringLiteral("mixed units");
        }
    }
    if (log_) {
        yTitle +=
            (yTitle.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("log scale");
    }
    // Labels are drawn after the grid and frame so that text lies over them.
    for (const auto& [at, label] : labels) {
        painter.drawStaticText(at, staticText(label));
    }
    if (!yTitle.isEmpty()) {
        // Over a white ground: the curves may run under it.
        const QPointF at(area.left() + 6, area.top() + 4);
        painter.fillRect(QRectF(at, staticText(yTitle).size()).adjusted(-2, 0, 2, 0), Qt::white);
        painter.drawStaticText(at, staticText(yTitle));
    }
}

const QStaticText& SpectrumPlot::staticText(const QString& text) const {
    // A label's layout made once: the same numbers come back view after view.
    if (texts_.size() > 2000) {
        texts_.clear();
    }
    auto found = texts_.find(text);
    if (found == texts_.end()) {
        QStaticText made(text);
        made.setTextFormat(Qt::PlainText);
        made.prepare(QTransform(), font());
        found = texts_.insert(text, made);
    }
    return *found;
}

void SpectrumPlot::drawCurves(QPainter& painter, const QRectF& area,
                              const CurveColumns& curveColumns) const {
    const int width = static_cast<int>(area.width());
    const double yScale = area.height() / (top_ - bottom_);
    // yOf maps data values straight to pixels with the scale computed once per paint.
    const auto yOf = [&](double value) {
        return area.bottom() - (scaledY(value) - bottom_) * yScale;
    };
    // A line from a point beyond the view, far away: from where it crosses the edge.
    const auto pullIn = [&](QPointF& outer, const QPointF& inner) {
        // Example: inner (100, 50), outer (-1000, 150), area left 80: the edge is 79, t = 21/1100
        // ≈ 0.019, and the outer point moves to about (79, 51.9).
        const double edge = outer.x() < area.left() ? area.left() - 1 : area.right() + 1;
        if ((outer.x() < area.left() || outer.x() > area.right()) && outer.x() != inner.x()) {
            const double t = (edge - inner.x()) / (outer.x() - inner.x());
            outer = QPointF(edge, inner.y() + (outer.y() - inner.y()) * t);
        }
    };
    QPolygonF polyline;
    QVector<QLineF> lines;
    for (std::size_t i = 0; i < curves_.size(); ++i) {
        const std::vector<SpectrumCurve::Column>& columns = curveColumns[i];
        // Sparse: smooth lines from point to point. Dense, a column a pixel:
        // each column's run from its least to its greatest value, and a line
        // to the next where their runs do not meet, each pixel drawn about
        // once with the raster's own thin lines.
        const bool sparse = columns.size() * 3 < static_cast<std::size_t>(width);
        painter.setRenderHint(QPainter::Antialiasing, sparse);
        painter.setPen(sparse ? QPen(curves_[i].color, 1.3) : densePen(curves_[i].color));
        if (sparse) {
            polyline.clear();
            for (const SpectrumCurve::Column& column : columns) {
                const double x = area.left() + column.x;
                // A column's first, least, greatest and last values in that order keep both the
                // run within the pixel and where the curve enters and leaves it.
                polyline << QPointF(x, yOf(column.first));
                if (column.least != column.greatest) {
                    polyline << QPointF(x, yOf(column.least)) << QPointF(x, yOf(column.greatest));
                }
                if (column.last != column.first || column.least != column.greatest) {
                    polyline << QPointF(x, yOf(column.last));
                }
            }
            // An empty list falls through and draws nothing.
            if (polyline.size() == 1) {
                // A lone point (a run of one frequency) makes no line: a dot.
                painter.setBrush(curves_[i].color);
                painter.drawEllipse(polyline.front(), 2.5, 2.5);
                painter.setBrush(Qt::NoBrush);
                continue;
            }
            if (polyline.size() >= 2) {
                pullIn(polyline.front(), polyline[1]);
                pullIn(polyline.back(), polyline[polyline.size() - 2]);
            }
            painter.drawPolyline(polyline);
            continue;
        }
        lines.clear();
        lines.reserve(static_cast<qsizetype>(columns.size() * 2));
        const SpectrumCurve::Column* previous = nullptr;
        for (const SpectrumCurve::Column& column : columns) {
            const double x = area.left() + column.x;
            // A column whose least and greatest are equal gets no vertical run of its own.
            if (column.least != column.greatest) {
                lines.append(QLineF(x, yOf(column.least), x, yOf(column.greatest)));
            }
            if (previous) {
                const double from = area.left() + previous->x;
                QPointF a;
                QPointF b;
                // Example: a previous run of 2 to 5 and this one of 7 to 9 are joined from 5 to 7;
                // a run of 4 to 8 overlaps and needs no line.
                if (column.least > previous->greatest) {
                    a = QPointF(from, yOf(previous->greatest));
                    b = QPointF(x, yOf(column.least));
                } else if (column.greatest < previous->least) {
                    a = QPointF(from, yOf(previous->least));
                    b = QPointF(x, yOf(column.greatest));
                } else {
                    previous = &column;
                    continue;  // the runs meet
                }
                pullIn(a, b);
                pullIn(b, a);
                lines.append(QLineF(a, b));
            }
            previous = &column;
        }
        painter.drawLines(lines);
    }
}

void SpectrumPlot::drawLegend(QPainter& painter, const QRectF& area) const {
    const QFontMetrics metrics = fontMetrics();
    // At most 12 entries; 15 curves give 12 labels and one row "and 3 more".
    constexpr int shown = 12;
    QStringList labels;
    for (std::size_t i = 0; i < curves_.size() && i < shown; ++i) {
        labels << curves_[i].label;
    }
    if (curves_.size() > shown) {
        labels << QStringLiteral("and %1 more").arg(curves_.size() - shown);
    }
    int textWidth = 0;
    for (const QString& label : labels) {
        textWidth =
            std::max(textWidth, static_cast<int>(std::ceil(staticText(label).size().width())));
    }
    const double lineHeight = metrics.height() + 2;
    // Top right of the area: a 20-pixel colour swatch, then the text from 32 pixels in.
    const QRectF box(area.right() - textWidth - 44, area.top() + 6, textWidth + 38,
                     lineHeight * labels.size() + 8);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(190, 190, 190));
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRect(box);
    for (int i = 0; i < labels.size(); ++i) {
        const double y = box.top() + 4 + lineHeight * i;
        // The "and N more" row has no swatch.
        if (i < static_cast<int>(curves_.size()) && i < shown) {
            painter.setPen(QPen(curves_[static_cast<std::size_t>(i)].color, 2.5));
            painter.drawLine(QPointF(box.left() + 6, y + lineHeight / 2),
                             QPointF(box.left() + 26, y + lineHeight / 2));
        }
        painter.setPen(palette().color(QPalette::Text));
        painter.drawStaticText(QPointF(box.left() + 32, y + 1), staticText(labels[i]));
    }
}

void SpectrumPlot::wheelEvent(QWheelEvent* event) {
    // 120 units of angle per notch; fractional notches from fine-grained devices zoom in
    // proportion.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0 || curves_.empty()) {
        // Ignored events go on to the parent, which can scroll instead.
        event->ignore();
        return;
    }
    // Zooms about the x under the pointer, so that point stays put.
    zoomX(std::pow(wheelZoom, notches), plottedXAt(event->position().x()));
    event->accept();
}

void SpectrumPlot::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // The left button draws a zoom band, right or middle pans; other buttons leave any drag state
    // as it is.
    if (event->button() == Qt::LeftButton) {
        drag_ = Drag::band;
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        drag_ = Drag::pan;
    } else {
        return;
    }
    dragFrom_ = dragTo_ = event->position();
}

void SpectrumPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (drag_ == Drag::band) {
        dragTo_ = at;
        update();
    } else if (drag_ == Drag::pan) {
        const QRectF area = plotArea();
        // Pointer motion as fractions of the view, negated for x so the spectrum follows the
        // pointer; dragFrom_ moves on each event so every step pans by its own increment.
        const double right = -(at.x() - dragFrom_.x()) / area.width();
        const double up = (at.y() - dragFrom_.y()) / area.height();
        dragFrom_ = at;
        pan(right, yFitted_ ? 0 : up);  // y stays fitted to what is shown
    }
    // The marker follows the pointer only while it is over the area.
    if (plotArea().contains(at)) {
        moveMarker(plottedXAt(at.x()));
    }
}

void SpectrumPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_ == Drag::band && event->button() == Qt::LeftButton) {
        drag_ = Drag::none;
        // Within the plot; a band of no height still chooses x.
        const QRectF area = plotArea();
        const auto within = [&](QPointF at) {
            return QPointF(std::clamp(at.x(), area.left(), area.right()),
                           std::clamp(at.y(), area.top(), area.bottom()));
        };
        const QRectF band = QRectF(within(dragFrom_), within(event->position())).normalized();
        // Under 4 pixels counts as no choice, so a plain click changes nothing but clears the
        // band. The pixel rows map back into scaled y units.
        if (band.height() >= 4) {
            const double top = top_ - (band.top() - area.top()) / area.height() * (top_ - bottom_);
            const double bottom =
                top_ - (band.bottom() - area.top()) / area.height() * (top_ - bottom_);
            // y is set and unfitted before setView, so setView keeps it rather than refitting.
            bottom_ = bottom;
            top_ = top;
            yFitted_ = false;
        }
        if (band.width() >= 4) {
            setView(plottedXAt(band.left()), plottedXAt(band.right()));
        }
        update();
    } else if (drag_ == Drag::pan) {
        drag_ = Drag::none;
    }
}

bool SpectrumPlot::event(QEvent* event) {
    // Esc ends a rubber band before it closes the window.
    if (event->type() == QEvent::ShortcutOverride && drag_ == Drag::band &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override sends Esc to keyPressEvent, which drops the band, instead of to a
        // window shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void SpectrumPlot::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const double center = (left_ + right_) / 2;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const double sign = event->key() == Qt::Key_Left ? -1.0 : 1.0;
            if (shift) {
                // One pixel's worth of x per press, clamped to the view, starting from the centre
                // when there is no marker.
                const double step = (right_ - left_) / plotArea().width();
                moveMarker(std::clamp(marker_.value_or(center) + sign * step, left_, right_));
            } else {
                pan(sign * keyPan, 0);
            }
            break;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Up moves the y range up by a tenth and ends fitting, like any hand move of y.
            pan(0, event->key() == Qt::Key_Up ? keyPan : -keyPan);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            // Zooms about the marker when there is one, so the readout point stays in view.
            zoomX(keyZoom, marker_.value_or(center));
            break;
        case Qt::Key_Minus:
            zoomX(1 / keyZoom, marker_.value_or(center));
            break;
        case Qt::Key_Home:
            showAll();
            break;
        case Qt::Key_Escape:
            if (drag_ == Drag::band) {
                drag_ = Drag::none;
                update();
                break;
            }
            // Without a band, Esc goes on to the base class and the parent.
            [[fallthrough]];
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void SpectrumPlot::leaveEvent(QEvent* event) {
    // During a drag the pointer may leave the widget, and the marker and readout stay.
    if (drag_ == Drag::none) {
        moveMarker(std::nullopt);
    }
    QWidget::leaveEvent(event);
}

}  // namespace tarvelin
