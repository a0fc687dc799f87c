#include "ObsText.h"

#include <QChar>

namespace ObsText {

bool printable(char32_t c)
{
    if (QChar::isNonCharacter(c) || c > QChar::LastValidCodePoint)
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

namespace {

// One code point of text at i: its value and how many UTF-16 units it takes.
// A lone surrogate is one unit and no character.
struct CodePoint {
    char32_t value;
    int units;
};

CodePoint at(const QString &text, int i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    if (c.isSurrogate())
        return {0xFFFF, 1}; // a non-character: dropped
    return {c.unicode(), 1};
}

} // namespace

QString clean(const QString &text, int maxWidth, int *pos)
{
    struct Kept {
        int from; // UTF-16 index in text
        int units;
    };
    QList<Kept> kept;
    kept.reserve(text.size());
    for (int i = 0; i < text.size();) {
        const CodePoint cp = at(text, i);
        if (printable(cp.value))
            kept.append({i, cp.units});
        i += cp.units;
    }

    const int cursor = pos && *pos >= 0 ? int(*pos) : int(text.size());
    qsizetype width = 0;
    for (const Kept &k : kept)
        width += k.units;
    // What was inserted last ends at the cursor: that goes first, as a
    // length limit drops the part of a paste that does not fit.
    qsizetype end = 0;
    while (end < kept.size() && kept.at(end).from < cursor)
        ++end;
    while (width > maxWidth && end > 0) {
        width -= kept.at(end - 1).units;
        kept.remove(--end);
    }
    while (width > maxWidth) {
        width -= kept.last().units;
        kept.removeLast();
    }

    QString out;
    out.reserve(text.size());
    int newPos = 0;
    for (const Kept &k : kept) {
        out += QStringView(text).mid(k.from, k.units);
        if (k.from < cursor)
            newPos = int(out.size());
    }
    if (pos)
        *pos = newPos;
    return out;
}

} // namespace ObsText

ObsTextValidator::ObsTextValidator(QObject *parent, int maxWidth) : QValidator(parent), m_maxWidth(maxWidth) {}

QValidator::State ObsTextValidator::validate(QString &input, int &pos) const
{
    input = ObsText::clean(input, m_maxWidth, &pos);
    return Acceptable;
}
