#include "LogTab.h"

#include "ui/FormBuilder.h"

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>

using namespace FormBuilder;

LogTab::LogTab(QWidget *tab)
{
    MmLog = make<QPlainTextEdit>(tab, "MmLog", 8, 16, 281, 441);
    MmLog->setReadOnly(true);
    MmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LogTab::logError(const QString &message)
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    MmLog->appendPlainText(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                           + locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" - Erro ") + message);
}
