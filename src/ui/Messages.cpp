/*
 * Shows the module's message boxes and writes each one's text to the log. info and error wait in a
 * modal loop through ask. errorWithoutWaiting opens a box that deletes itself when closed and
 * returns at once. confirm logs the question together with its answer once the answer has come.
 */
#include "Messages.h"

#include "Log.h"

#include <QApplication>
#include <QMessageBox>

namespace Messages {

static QString title() { return QApplication::applicationName(); }

// A box shown by a reaction that is still busy takes its answer with the
// plain pointer, not the busy one.
static int ask(QMessageBox &box)
{
    // The arrow is pushed onto the override-cursor stack and popped after exec returns, so
    // whatever cursor was set before comes back unchanged.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    return answer;
}

void info(QWidget *parent, const QString &text)
{
    Log::info(QStringLiteral("Mensagem: ") + text);
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, parent);
    ask(box);
}

void error(QWidget *parent, const QString &text)
{
    Log::error(text);
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, parent);
    ask(box);
}

void errorWithoutWaiting(QWidget *parent, const QString &text)
{
    Log::error(text);
    auto *box = new QMessageBox(QMessageBox::Critical, title(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool confirm(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No, parent);
    const bool yes = ask(box) == QMessageBox::Yes;
    Log::info(
        QStringLiteral("Pergunta: %1 Resposta: %2").arg(text, yes ? QStringLiteral("Sim") : QStringLiteral("Não")));
    return yes;
}

} // namespace Messages
