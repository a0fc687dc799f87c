#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

// Gives a test its own data folder: a QTemporaryDir set as XDG_DATA_HOME
// (and HOME, so that ~/.cups and autostart entries stay inside it).
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    QString path() const { return m_dir.path(); }
    QString dataRoot() const; // the module's data folder inside it

private:
    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    QByteArray m_oldHome;
};

// Answers modal message boxes as they appear and records their texts.
class ModalAnswerer {
public:
    ModalAnswerer();
    ~ModalAnswerer();
    QStringList texts() const;
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A control of a window found by its object name; a missing one ends the
// test run with its name, as a renamed control is a fault.
template <typename T>
T *control(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}
