/*
 * Points XDG_DATA_HOME and HOME into a temporary folder for one test's lifetime and puts the
 * previous values back on destruction; a 20 ms timer answers each modal message box with Ok and
 * keeps its text.
 */
#include "TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

TempDataHome::TempDataHome()
{
    m_oldXdg = qgetenv("XDG_DATA_HOME");
    m_oldHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit() + "/share");
    qputenv("HOME", m_dir.path().toLocal8Bit());
}

TempDataHome::~TempDataHome()
{
    qputenv("XDG_DATA_HOME", m_oldXdg);
    qputenv("HOME", m_oldHome);
}

QString TempDataHome::dataRoot() const { return m_dir.path() + QStringLiteral("/share/Quintrel/"); }

struct ModalAnswerer::Impl {
    QTimer timer;
    QStringList texts;
};

ModalAnswerer::ModalAnswerer() : d(std::make_unique<Impl>())
{
    d->timer.setInterval(20);
    // Only a QMessageBox is answered and recorded; any other modal dialog is left open for the
    // test to handle.
    QObject::connect(&d->timer, &QTimer::timeout, [this] {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            d->texts << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    d->timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

QStringList ModalAnswerer::texts() const { return d->texts; }
void ModalAnswerer::clear() { d->texts.clear(); }
