#pragma once

#include <QString>

// The updater's account of what it did, appended to a file in the data
// folder (the module is closed by then: nobody sees a window).
class UpdaterLog {
public:
    explicit UpdaterLog(const QString &path) : m_path(path) {}
    void line(const QString &text) const;

private:
    QString m_path;
};
