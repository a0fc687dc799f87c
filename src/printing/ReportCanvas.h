#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <array>

class QPagedPaintDevice;
class QPainter;

// Where a text went on the page, in millimetres from the printable area's
// top-left corner: the box it was given and the rectangle of each line.
// Recorded only when a layout log is attached (tests read it).
struct PlacedText {
    int page = 1;
    QString text;      // as asked for
    QStringList lines; // as drawn (an elided line ends with "…")
    QRectF box;        // where it may go
    QList<QRectF> ink; // one per line
    double pointSize = 0;
};
using LayoutLog = QList<PlacedText>;

// The reports' drawing surface: elements at millimetre positions relative to
// the current band. Fonts keep their point sizes: positions are converted to
// device units here, so nothing scales the painter (and with it the fonts).
class ReportCanvas {
public:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        double ascent;
        double widest;
        Face(const QFont &f, QPaintDevice *device);

        // Figures are measured thousands of times: with kerning off, an
        // ASCII text is as wide as its characters' advances together.
        double advance(const QString &text) const;

    private:
        mutable std::array<double, 128> m_ascii;
    };

    // A box for a text that may not fit: its line's place, the smallest size
    // it may shrink to, and the room a wrapped text may take (none when
    // wrapBottom is not above wrapTop).
    struct Box {
        double left = 0;
        double top = 0;
        double width = 0;
        double floorPt = 7;
        Qt::Alignment align = Qt::AlignLeft;
        double wrapTop = 0;
        double wrapBottom = 0;
    };

    ReportCanvas(QPainter &painter, QPagedPaintDevice &device, LayoutLog *log = nullptr);

    void setBandTop(double mm) { m_bandTop = mm; }
    void setPage(int page) { m_page = page; }
    bool newPage();

    // An auto-sized label: grows to the right of its left edge.
    void label(double left, double top, const QString &text, const Face &face);
    // A right-aligned element keeps its right edge; longer text grows left.
    void right(double left, double top, double width, const QString &text, const Face &face);
    // A text kept inside its box: at its size when it fits, else smaller down
    // to the box's floor, else on two lines where the box has room, else
    // cut with an ellipsis at the floor.
    void fit(const Box &box, const QString &text, const Face &face);

    void rect(double left, double top, double width, double height);
    // A horizontal line shape with pen width 2: drawn across its middle.
    void hline(double left, double top, double width, double height);

    double dotsPerMm() const { return m_dpmm; }

private:
    double x(double mm) const { return mm * m_dpmm; }
    double y(double mm) const { return (m_bandTop + mm) * m_dpmm; }
    void use(const Face &face);
    void useFont(const QFont &font);
    // One line of a fitted text; face when it is drawn at the face's own size.
    void drawLine(const Face *face, const QFont &font, const QFontMetricsF &metrics, double left, double top,
                  double width, Qt::Alignment align, const QString &text, PlacedText *placed);
    void record(PlacedText placed);

    QPainter &m_painter;
    QPagedPaintDevice &m_device;
    double m_dpmm;
    double m_bandTop = 0;
    int m_page = 1;
    LayoutLog *m_log;
    const Face *m_current = nullptr;

public:
    const Face normal;
    const Face bold;
    const Face bold9;
    const Face bold7;
    const Face small6;
    const Face tahoma;
};
