#pragma once

#include <QString>

// Values spliced into statement texts must be whole numbers: the statement
// keeps its shape whatever a person typed. Anything else raises DbError.
namespace SqlValues {
QString wholeNumber(const QString &value, const QString &what);
// A comma-separated list of whole numbers, as built from listed sequences.
QString numberList(const QString &value, const QString &what);
} // namespace SqlValues
