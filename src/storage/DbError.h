#pragma once

#include <QString>
#include <stdexcept>

// The program's database error: every failing statement raises it, carrying
// the engine's own text so that the message box can show it unchanged.
class DbError : public std::runtime_error {
public:
    // LinkBroken: the connection itself is gone (communication link failure,
    // connection closed under the program); the statement may or may not
    // have reached the store. LinkSilent: a broken link found by the store
    // not answering in time; not worth a second try at once.
    enum class Kind { Statement, LinkBroken, LinkSilent };

    explicit DbError(const QString &message, Kind kind = Kind::Statement)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
    {
    }
    QString message() const { return m_message; }
    bool linkBroken() const { return m_kind != Kind::Statement; }
    bool linkSilent() const { return m_kind == Kind::LinkSilent; }

private:
    QString m_message;
    Kind m_kind;
};
