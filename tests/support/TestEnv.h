#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
