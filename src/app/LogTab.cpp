#include "LogTab.h"

#include "ui/FormBuilder.h"
#include "ui/Log.h"

#include <QDateTime>
#include <QEvent>
#include <QPlainTextEdit>
#include <QProgressBar>

using namespace FormBuilder;

namespace {

// Every outcome of an update check ends as the progress bar's hint: each
// one (not the download's running count) becomes a log line.
class UpdateHintWatch : public QObject {
public:
    UpdateHintWatch(QProgressBar *bar, QObject *parent) : QObject(parent), m_bar(bar) { bar->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_bar && event->type() == QEvent::ToolTipChange) {
            const QString hint = m_bar->toolTip();
            if (!hint.isEmpty() && hint != m_last && !hint.contains(QLatin1String("KB de ")))
                Log::info(QStringLiteral("Atualização: ") + hint);
            m_last = hint;
        }
        return false;
    }

private:
    QProgressBar *m_bar;
    QString m_last;
};

} // namespace

LogTab::LogTab(QWidget *tab)
{
    MmLog = make<QPlainTextEdit>(tab, "MmLog", 8, 16, 281, 441);
    MmLog->setReadOnly(true);
    MmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MmLog->setMaximumBlockCount(20000); // a long day stays readable; the file keeps everything
    QObject::connect(Log::notifier(), &Log::Notifier::lineWritten, MmLog, &QPlainTextEdit::appendPlainText);
    // The "Principal" tab is built before this one.
    if (auto *bar = tab->window()->findChild<QProgressBar *>(QStringLiteral("ProgressBar1")))
        new UpdateHintWatch(bar, MmLog);
}

void LogTab::logError(const QString &message) { Log::error(message); }

QString LogTab::line(const QDateTime &when, const QString &message)
{
    return Log::line(when, Log::Level::Error, message);
}
