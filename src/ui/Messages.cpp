#include "Messages.h"

#include "Log.h"

#include <QApplication>
#include <QMessageBox>

namespace Messages {

static QString title() { return QApplication::applicationName(); }

void info(QWidget *parent, const QString &text)
{
    Log::info(QStringLiteral("Mensagem: ") + text);
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

void error(QWidget *parent, const QString &text)
{
    Log::error(text);
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool confirm(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No, parent);
    const bool yes = box.exec() == QMessageBox::Yes;
    Log::info(
        QStringLiteral("Pergunta: %1 Resposta: %2").arg(text, yes ? QStringLiteral("Sim") : QStringLiteral("Não")));
    return yes;
}

} // namespace Messages
