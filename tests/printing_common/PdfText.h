#pragma once

// Reads a PDF back as a person would see it: pdfinfo for the page count,
// pdftotext -layout for each page's text. Shared by the printing tests.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace PdfText {

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// 0 when the file is not a PDF that poppler can read.
inline int pageCount(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// One page's text with every run of blanks made a single blank, so that
// labels drawn apart ("Pág.:", "2", "/", "2") read as one line.
inline QString page(const QString &pdf, int number)
{
    const QString n = QString::number(number);
    QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                                     QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
    text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    return text;
}

inline QString all(const QString &pdf)
{
    QString text;
    for (int i = 1, n = pageCount(pdf); i <= n; ++i)
        text += page(pdf, i);
    return text;
}

} // namespace PdfText
