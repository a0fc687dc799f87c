#pragma once

#include <QString>
#include <stdexcept>

// The embedded store's error: SQL Server's words and numbers where SQL Server
// raises one (SqlServerErrors.h), SQLite's own otherwise.
class TsqlError : public std::runtime_error {
public:
    // StoreLost: the file itself is gone or unreadable (a share dropped, the
    // file replaced under the program); the statement may or may not have
    // reached it.
    enum class Kind { Statement, StoreLost };

    explicit TsqlError(const QString &message, Kind kind = Kind::Statement)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
    {
    }
    QString message() const { return m_message; }
    bool storeLost() const { return m_kind == Kind::StoreLost; }

private:
    QString m_message;
    Kind m_kind;
};
