#include "LogTab.h"

#include "ui/FormBuilder.h"

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>

using namespace FormBuilder;

LogTab::LogTab(QWidget *tab)
{
    MmLog = make<QPlainTextEdit>(tab, "MmLog", 8, 16, 281, 441);
    MmLog->setReadOnly(true);
    MmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LogTab::logError(const QString &message) { MmLog->appendPlainText(line(QDateTime::currentDateTime(), message)); }

QString LogTab::line(const QDateTime &when, const QString &message)
{
    // A message that starts with the word itself ("Erro ao conectar...")
    // is not given it twice.
    static const QRegularExpression leadingErro(QStringLiteral("^\\s*erro\\s+"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString text = message;
    text.remove(leadingErro);
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(when.time(), QLocale::LongFormat) + QStringLiteral(" - Erro ") + text;
}
