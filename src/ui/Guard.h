#pragma once

#include "Messages.h"
#include "storage/DbError.h"

#include <exception>
#include <utility>

// The text of a failure as the general error report shows it.
QString errorText(std::exception_ptr error);
QString errorText(const std::exception &e);

// The application's general error report: shows the failure's text in a box.
void reportError(QWidget *parent, std::exception_ptr error);

// A reaction that does not wait runs inside this guard; an error ends the
// reaction where it arose and its text is shown. No exception crosses Qt's
// event loop.
template <typename F>
bool guarded(QWidget *parent, F &&reaction)
{
    try {
        std::forward<F>(reaction)();
        return true;
    } catch (...) {
        reportError(parent, std::current_exception());
    }
    return false;
}
