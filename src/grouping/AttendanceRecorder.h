#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DbQuery;
class StoreConnection;

// The store writes of a finalization: the branch's next attendance number,
// the attendance row, the marks on the sales and their links, all in one
// branch-serialized transaction. Either all of it is written or none.
class AttendanceRecorder {
public:
    struct Attendance {
        QString codFilial;   // the module's branch key
        QString ordemFilial; // the ERP's branch key
        QString operador;    // operator code
        QString obs;         // stored as typed
        QStringList sequences;
    };

    struct Outcome {
        int numero = 0;       // 0: nothing recorded, every sale was taken
        QStringList recorded; // the sales linked to this attendance
        QStringList taken;    // grouped meanwhile by another terminal: left out
    };

    // Told the number and the first sale linked just before the commit, so
    // that a note of what is about to be recorded is on disk first. If it
    // throws, nothing is recorded.
    using BeforeCommit = std::function<void(int numero, const QString &sequencia)>;

    // numberQuery and writeQuery are the queries for the number and for the
    // writes. A sale is marked only while still ungrouped, so that two
    // terminals listing the same sales never both take it.
    static Outcome record(StoreConnection &connection, DbQuery &numberQuery, DbQuery &writeQuery,
                          const Attendance &attendance, const BeforeCommit &beforeCommit = {});

    // The branch's next number: one more than its latest row's, 1 when none.
    static int nextNumber(DbQuery &numberQuery, const QString &codFilial);
};
