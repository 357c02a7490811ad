// The Results window's plot redrawn with 1 000 000 points (a spectrum from
// 400 to 3000 cm-1) on 1280 x 800 pixels, the points reduced to their pixel
// columns anew each time, with its axes, grid and legend; beside drawing a
// 1280-point polyline of the same spectrum (every 781st point), with the pen
// the plot draws a dense curve with, on a picture of the same size. Two
// spectra: absorption bands of narrow lines on a smooth continuum, as a
// run at high resolution gives, and narrow lines all over it, where nearly
// every pixel column runs across most of the height.
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/comparison.h"
#include "gui/results/spectrum_plot.h"

namespace tarvelin::bench {
namespace {

constexpr std::size_t pointCount = 1'000'000;
constexpr int width = 1280;
constexpr int height = 800;
const QColor color(0, 114, 178);

struct Spectrum {
    std::vector<double> x;
    std::vector<double> y;
};

// Lines 0.9 cm-1 apart, each a few hundredths of a cm-1 wide.
double lines(double x) {
    return std::pow(0.5 + 0.5 * std::cos(x * 2.0 * 3.141592653589793 / 0.9), 20.0);
}

const Spectrum& spectrum(bool linesEverywhere) {
    static const auto make = [](bool everywhere) {
        Spectrum made;
        made.x.reserve(pointCount);
        made.y.reserve(pointCount);
        for (std::size_t i = 0; i < pointCount; ++i) {
            const double x = 400.0 + 0.0026 * static_cast<double>(i);
            double depth = 0.0;
            if (everywhere) {
                depth = 0.3 + 2.0 * lines(x);
            } else {
                // CO2 at 667 and 2349 cm-1, water from 1300 to 1900 cm-1.
                for (const auto& [center, width] :
                     {std::pair{667.0, 60.0}, std::pair{1595.0, 250.0}, std::pair{2349.0, 40.0}}) {
                    const double band = std::exp(-std::pow((x - center) / width, 2.0));
                    depth += band * (0.3 + 3.0 * lines(x));
                }
            }
            made.x.push_back(x);
            made.y.push_back(1e-5 * std::exp(-x / 1500.0) * std::exp(-depth));
        }
        return made;
    };
    static const Spectrum bands = make(false);
    static const Spectrum everywhere = make(true);
    return linesEverywhere ? everywhere : bands;
}

void redrawThePlot(benchmark::State& state, bool linesEverywhere) {
    const Spectrum& s = spectrum(linesEverywhere);
    SpectrumPlot plot;
    plot.resize(width, height);
    PlotCurve curve;
    curve.label = QStringLiteral("tape7: TOTAL RAD");
    curve.unit = QStringLiteral("W sr-1 cm-2 / cm-1");
    curve.color = color;
    curve.curve = std::make_shared<SpectrumCurve>(s.x, s.y);
    plot.setCurves({curve});
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        plot.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void drawAPolyline(benchmark::State& state, bool linesEverywhere) {
    const Spectrum& s = spectrum(linesEverywhere);
    QPolygonF line;
    for (int i = 0; i < width; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * pointCount / width;
        line << QPointF(i, height - s.y[at] / 1e-5 * height);  // the same scale, about
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setPen(densePen(color));
        painter.drawPolyline(line);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

void registerPlotComparisons() {
    std::vector<Comparison> comparisons;
    for (const bool everywhere : {false, true}) {
        comparisons.push_back(
            {everywhere ? "plot/1000000-points-lines-everywhere" : "plot/1000000-points",
             [everywhere](benchmark::State& state) { redrawThePlot(state, everywhere); },
             "polyline_1280",
             [everywhere](benchmark::State& state) { drawAPolyline(state, everywhere); },
             benchmark::kMillisecond});
    }
    registerComparisons(comparisons);
}

}  // namespace tarvelin::bench
