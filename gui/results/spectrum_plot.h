// The plot of the Results window: curves of spectra drawn with QPainter, a
// few points per pixel column (core/results/spectrum_curve.h), against
// wavenumber or wavelength, y linear or logarithmic, with a legend. Zoom with
// the wheel or a rubber band (left button), pan by dragging with the right
// or middle button or with the arrow keys, Home for the whole range; the
// values under the cursor are read out.
#pragma once

#include <QColor>
#include <QHash>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/results/spectrum_curve.h"

namespace tarvelin {

struct PlotCurve {
    QString label;  // in the legend and the readout: "run1/tape7: TOTAL RAD"
    QString unit;   // of y
    QColor color;
    std::shared_ptr<const SpectrumCurve> curve;
    // x is a wavenumber in cm-1 (a table's FREQ); plot data's x is plotted
    // as it is written, whatever the axis.
    bool wavenumber = true;
};

// The pen of a curve drawn a column a pixel: one pixel wide whatever the
// scale, which the raster engine draws without stroking a path.
QPen densePen(const QColor& color);

class SpectrumPlot : public QWidget {
    Q_OBJECT
  public:
    explicit SpectrumPlot(QWidget* parent = nullptr);

    void setCurves(std::vector<PlotCurve> curves);
    const std::vector<PlotCurve>& curves() const { return curves_; }

    // Against wavelength (micrometres) or wavenumber (cm-1); the view keeps
    // the same part of the spectrum.
    void setWavelength(bool wavelength);
    bool wavelength() const { return wavelength_; }
    void setLogScale(bool log);
    bool logScale() const { return log_; }

    // The whole range of every curve, y fitted to what is shown.
    void showAll();
    // Zooms x by `factor` (below 1 zooms in) about the plotted x `at`.
    void zoomX(double factor, double at);
    // Moves the view by a part of its width and height (0.1: a tenth to the right or up).
    void pan(double right, double up);

    // The view in plotted units (x: cm-1 or micrometres; y: the values).
    double left() const { return left_; }
    double right() const { return right_; }
    double bottom() const;
    double top() const;
    // Where the plotted point (x, y) stands on the widget, and back.
    QPointF toWidget(double x, double y) const;
    double plottedXAt(double widgetX) const;
    QRectF plotArea() const;

    // The values of each curve at its point nearest `x` (plotted units), in
    // words, or empty where no curve has one.
    QString readoutAt(double x) const;
    QString readout() const { return readout_; }

    // The picture as the widget shows it.
    QImage picture() const;

  signals:
    void readoutChanged(const QString& text);
    void viewChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    XAxis axisOf(const PlotCurve& curve) const;
    using CurveColumns = std::vector<std::vector<SpectrumCurve::Column>>;
    // The pixel columns of each curve in the view.
    CurveColumns columnsInView() const;
    // y fitted to the least and greatest value shown in the columns.
    void fitY(const CurveColumns& columns);
    void fitY() { fitY(columnsInView()); }
    void setView(double left, double right);
    void moveMarker(std::optional<double> x);
    void drawAxes(QPainter& painter, const QRectF& area) const;
    void drawCurves(QPainter& painter, const QRectF& area, const CurveColumns& columns) const;
    void drawLegend(QPainter& painter, const QRectF& area) const;
    // y as drawn: itself, or its logarithm.
    double scaledY(double y) const;
    const QStaticText& staticText(const QString& text) const;

    std::vector<PlotCurve> curves_;
    bool wavelength_ = false;
    bool log_ = false;
    double left_ = 0;
    double right_ = 1;
    // y in drawn units (log10 under a log scale); fitted to the view unless
    // set by a rubber band or panned.
    double bottom_ = 0;
    double top_ = 1;
    bool yFitted_ = true;
    std::optional<double> marker_;  // plotted x of the readout
    QString readout_;
    // Dragging: a rubber band from `dragFrom_`, or a pan.
    enum class Drag { none, band, pan };
    Drag drag_ = Drag::none;
    QPointF dragFrom_;
    QPointF dragTo_;
    mutable QHash<QString, QStaticText> texts_;
    mutable QSize margins_;
};

}  // namespace tarvelin
