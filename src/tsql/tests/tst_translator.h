/*
 * Declares the Qt Test slots for SqlTranslator's rewriting, statement counting, refusals and
 * tokenizing.
 */
#pragma once

#include <QObject>

class TranslatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rewrites_data();
    void rewrites();
    void countsStatements();
    void refusesWhatSqlServerRefuses_data();
    void refusesWhatSqlServerRefuses();
    void tokenizesEveryKind();
};
