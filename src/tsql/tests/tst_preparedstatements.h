#pragma once

#include <QObject>

// A statement text run again reuses its translation and prepared statement,
// with the same meaning as the first run.
class PreparedStatementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dateFormatOfTheSessionStillApplies();
    void schemaChangedByAnotherTerminalIsTranslatedAfresh();
    void eachRunBindsItsOwnValues();
    void failingRunOfAKnownBatchChangesNothing();
    void keepsTheMostRecentlyUsedTexts();
};
