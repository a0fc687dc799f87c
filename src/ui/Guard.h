#pragma once

#include "Messages.h"
#include "storage/DbError.h"

#include <exception>
#include <utility>

// The application's general error report: every event reaction runs inside
// this guard; an error ends the reaction where it arose and its text is shown.
// No exception crosses Qt's event loop.
template <typename F>
bool guarded(QWidget *parent, F &&reaction)
{
    try {
        std::forward<F>(reaction)();
        return true;
    } catch (const DbError &e) {
        Messages::error(parent, e.message());
    } catch (const std::exception &e) {
        Messages::error(parent, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Messages::error(parent, QStringLiteral("Erro desconhecido."));
    }
    return false;
}
