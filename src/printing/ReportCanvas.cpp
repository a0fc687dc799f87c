/*
 * Draws report text and lines on a paged device at millimetre positions, turning them into device
 * dots through m_dpmm and shifting every y by the current band's top. Each Face pairs a font bound
 * to the device with its metrics and a lazily filled ASCII advance cache. use() and useFont()
 * track which font is on the painter, so repeated draws with one face skip setFont. label and
 * right place one line, while fit goes from full size to shrinking, a two-line wrap and finally
 * elision through wrapped() and drawLine(). With a LayoutLog attached, each placed text is
 * appended with its box and per-line ink rectangles in millimetres.
 */
#include "ReportCanvas.h"

#include "ReportFonts.h"

#include <QPagedPaintDevice>
#include <QPainter>

// Binding the font to the device puts metrics and ascent in device dots, the units the painter
// draws in; -1 marks a character not yet measured.
ReportCanvas::Face::Face(const QFont &f, QPaintDevice *device)
    : font(f, device), metrics(font, device), ascent(metrics.ascent()), widest(metrics.maxWidth())
{
    m_ascii.fill(-1);
}

// Sums cached advances, so "12,50" costs five lookups once its characters are cached; any
// character at or above 128 switches to measuring the whole string and drops the partial sum.
double ReportCanvas::Face::advance(const QString &text) const
{
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= m_ascii.size())
            return metrics.horizontalAdvance(text);
        if (m_ascii[u] < 0)
            m_ascii[u] = metrics.horizontalAdvance(c);
        width += m_ascii[u];
    }
    return width;
}

// m_dpmm is dots per millimetre from the vertical logical resolution, e.g. 600 dpi gives 600 /
// 25.4 ≈ 23.62.
ReportCanvas::ReportCanvas(QPainter &painter, QPagedPaintDevice &device, LayoutLog *log)
    : m_painter(painter), m_device(device), m_dpmm(device.logicalDpiY() / 25.4), m_log(log),
      normal(ReportFonts::arial(10), &device), bold(ReportFonts::arial(10, true), &device),
      bold9(ReportFonts::arial(9, true), &device), bold7(ReportFonts::arial(7, true), &device),
      small6(ReportFonts::arial(6), &device), tahoma(ReportFonts::tahoma(10), &device)
{
    QPen pen(Qt::black);
    // Outlines are drawn with a 0.2 mm pen by default.
    pen.setWidthF(0.2 * m_dpmm);
    m_painter.setPen(pen);
}

bool ReportCanvas::newPage()
{
    // The page counter moves on even if the device refuses the new page; the return value reports
    // that refusal.
    ++m_page;
    return m_device.newPage();
}

void ReportCanvas::use(const Face &face)
{
    // Remembers the face so consecutive draws with it skip setFont.
    if (m_current != &face) {
        m_painter.setFont(face.font);
        m_current = &face;
    }
}

void ReportCanvas::useFont(const QFont &font)
{
    m_painter.setFont(font);
    // Forgets the face so the next use() of any face sets its font again.
    m_current = nullptr;
}

void ReportCanvas::record(PlacedText placed)
{
    if (m_log)
        m_log->append(std::move(placed));
}

void ReportCanvas::label(double left, double top, const QString &text, const Face &face)
{
    if (text.isEmpty())
        return;
    use(face);
    // drawText takes a baseline, so the ascent is added to the line's top.
    m_painter.drawText(QPointF(x(left), y(top) + face.ascent), text);
    if (m_log) {
        // The logged rectangle is in millimetres with the band top included, like the rest of
        // PlacedText.
        const QRectF ink(left, m_bandTop + top, face.advance(text) / m_dpmm, face.metrics.height() / m_dpmm);
        record({m_page, text, {text}, ink, {ink}, face.font.pointSizeF()});
    }
}

void ReportCanvas::right(double left, double top, double width, const QString &text, const Face &face)
{
    if (text.isEmpty())
        return;
    use(face);
    const double w = face.advance(text);
    // The right edge stays at left + width; e.g. left 10 and width 30 mm at 10 dots/mm with a text
    // 100 dots wide starts at 400 - 100 = 300 dots, which is 30 mm.
    m_painter.drawText(QPointF(x(left + width) - w, y(top) + face.ascent), text);
    if (m_log) {
        const QRectF ink(left + width - w / m_dpmm, m_bandTop + top, w / m_dpmm, face.metrics.height() / m_dpmm);
        record({m_page, text, {text}, ink, {ink}, face.font.pointSizeF()});
    }
}

void ReportCanvas::drawLine(const Face *face, const QFont &font, const QFontMetricsF &metrics, double left, double top,
                            double width, Qt::Alignment align, const QString &text, PlacedText *placed)
{
    if (face)
        use(*face);
    else
        useFont(font);
    // A line counts as left-aligned unless a right or horizontal-centre flag is set.
    const bool leftAligned = !(align & (Qt::AlignRight | Qt::AlignHCenter));
    double w = 0;
    // Width is measured only when the placement or the log needs it; here w is in millimetres,
    // unlike in right().
    if (!leftAligned || m_log)
        w = (face ? face->advance(text) : metrics.horizontalAdvance(text)) / m_dpmm;
    double start = left;
    if (align & Qt::AlignRight)
        start = left + width - w;
    else if (align & Qt::AlignHCenter)
        start = left + (width - w) / 2;
    m_painter.drawText(QPointF(x(start), y(top) + metrics.ascent()), text);
    if (m_log) {
        // placed must point to a PlacedText whenever a log is attached.
        placed->lines << text;
        placed->ink << QRectF(start, m_bandTop + top, w, metrics.height() / m_dpmm);
    }
}

namespace {

// Greedy word wrap into lines no wider than room; a word wider than a line
// is broken where it must be.
QStringList wrapped(const QString &text, const QFontMetricsF &metrics, double room)
{
    QStringList lines;
    QString line;
    // Splits on single spaces only.
    const QStringList words = text.split(QLatin1Char(' '));
    for (const QString &word : words) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(candidate) <= room) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = word;
        // A word that is too wide is cut into pieces, each the longest prefix that fits but at
        // least one character; e.g. a 10-character word in room for 4 gives 4, then 4, and the
        // last 2 carry on as the current line.
        while (metrics.horizontalAdvance(line) > room && line.size() > 1) {
            int cut = line.size() - 1;
            while (cut > 1 && metrics.horizontalAdvance(line.left(cut)) > room)
                --cut;
            lines << line.left(cut);
            line = line.mid(cut);
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

void ReportCanvas::fit(const Box &box, const QString &text, const Face &face)
{
    if (text.isEmpty())
        return;
    // room is in device dots, so it compares directly with Face and QFontMetricsF advances.
    const double room = box.width * m_dpmm;
    const bool canWrap = box.wrapBottom > box.wrapTop;
    PlacedText placed;
    if (m_log) {
        placed.page = m_page;
        placed.text = text;
    }
    // The box is set even without a log; with wrapping it covers the whole wrap area, otherwise
    // one line at the face's height.
    placed.box = canWrap ? QRectF(box.left, m_bandTop + box.wrapTop, box.width, box.wrapBottom - box.wrapTop)
                         : QRectF(box.left, m_bandTop + box.top, box.width, face.metrics.height() / m_dpmm);

    // The common case costs one measure at the face's own size.
    if (face.advance(text) <= room) {
        placed.pointSize = face.font.pointSizeF();
        drawLine(&face, face.font, face.metrics, box.left, box.top, box.width, box.align, text, &placed);
        record(std::move(placed));
        return;
    }
    const double nominal = face.font.pointSizeF();
    const auto sized = [&](double pt) {
        QFont f = face.font;
        f.setPointSizeF(pt);
        return QFont(f, &m_device);
    };
    // Shrink within the floor.
    for (double pt = nominal - 0.5; pt >= box.floorPt - 1e-9; pt -= 0.5) {
        // Each trial font is bound to the device so that its metrics are in dots, like room.
        const QFont f = sized(pt);
        const QFontMetricsF m(f, &m_device);
        if (m.horizontalAdvance(text) <= room) {
            placed.pointSize = pt;
            // A smaller face sits on the same baseline.
            const double top = box.top + (face.ascent - m.ascent()) / m_dpmm;
            drawLine(nullptr, f, m, box.left, top, box.width, box.align, text, &placed);
            record(std::move(placed));
            return;
        }
    }
    // Wrap onto two lines inside the box's room.
    if (canWrap) {
        const double height = (box.wrapBottom - box.wrapTop) * m_dpmm;
        // Starts again at the nominal size, since a text too wide for one line may fit on two at
        // full size; only a wrap into exactly two lines whose height plus one line spacing fits
        // the wrap area is taken.
        for (double pt = nominal; pt >= box.floorPt - 1e-9; pt -= 0.5) {
            const QFont f = sized(pt);
            const QFontMetricsF m(f, &m_device);
            const QStringList lines = wrapped(text, m, room);
            if (lines.size() != 2 || m.height() + m.lineSpacing() > height)
                continue;
            placed.pointSize = pt;
            const double used = (m.height() + m.lineSpacing()) / m_dpmm;
            // The two lines are centred vertically in the wrap area.
            const double top = box.wrapTop + (box.wrapBottom - box.wrapTop - used) / 2;
            drawLine(nullptr, f, m, box.left, top, box.width, box.align, lines.at(0), &placed);
            drawLine(nullptr, f, m, box.left, top + m.lineSpacing() / m_dpmm, box.width, box.align, lines.at(1),
                     &placed);
            record(std::move(placed));
            return;
        }
    }
    // Cut with an ellipsis at the floor, on the second line where there is one.
    const QFont f = sized(box.floorPt);
    const QFontMetricsF m(f, &m_device);
    placed.pointSize = box.floorPt;
    // At the floor, two lines are used whenever their height fits, whatever the wrap count; the
    // first wrapped line is kept and all that follows is elided onto the second.
    if (canWrap && m.height() + m.lineSpacing() <= (box.wrapBottom - box.wrapTop) * m_dpmm) {
        const QString first = wrapped(text, m, room).value(0);
        // The second line starts after the first line's characters, with leading spaces trimmed.
        const QString rest = text.mid(first.size()).trimmed();
        const double used = (m.height() + m.lineSpacing()) / m_dpmm;
        const double top = box.wrapTop + (box.wrapBottom - box.wrapTop - used) / 2;
        drawLine(nullptr, f, m, box.left, top, box.width, box.align, first, &placed);
        drawLine(nullptr, f, m, box.left, top + m.lineSpacing() / m_dpmm, box.width, box.align,
                 m.elidedText(rest, Qt::ElideRight, room), &placed);
        record(std::move(placed));
        return;
    }
    // Last resort: one line elided at the floor size, on the face's original baseline.
    const double top = box.top + (face.ascent - m.ascent()) / m_dpmm;
    drawLine(nullptr, f, m, box.left, top, box.width, box.align, m.elidedText(text, Qt::ElideRight, room), &placed);
    record(std::move(placed));
}

void ReportCanvas::rect(double left, double top, double width, double height)
{
    // Drawn with the painter's current pen, 0.2 mm unless something has changed it.
    m_painter.drawRect(QRectF(x(left), y(top), width * m_dpmm, height * m_dpmm));
}

void ReportCanvas::hline(double left, double top, double width, double height)
{
    // The pen is widened to 0.4 mm only for this line and then restored, so later rectangles keep
    // their own width.
    const QPen keep = m_painter.pen();
    QPen pen = keep;
    pen.setWidthF(0.4 * m_dpmm);
    m_painter.setPen(pen);
    const double middle = y(top + height / 2);
    m_painter.drawLine(QPointF(x(left), middle), QPointF(x(left + width), middle));
    m_painter.setPen(keep);
}
