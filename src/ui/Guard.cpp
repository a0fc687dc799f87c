/*
 * Turns a failure into the text the error box shows: a DbError's own message, another exception's
 * what() in local encoding, or else a fixed text.
 */
#include "Guard.h"

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

void reportError(QWidget *parent, std::exception_ptr error) { Messages::error(parent, errorText(error)); }
