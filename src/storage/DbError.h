#pragma once

#include <QString>
#include <stdexcept>

// The program's database error: every failing statement raises it, carrying
// the engine's own text so that the message box can show it unchanged.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
