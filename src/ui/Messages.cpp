#include "Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace Messages {

static QString title() { return QApplication::applicationName(); }

void info(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

void error(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool confirm(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

} // namespace Messages
