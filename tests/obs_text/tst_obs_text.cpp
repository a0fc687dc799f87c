// The observation keeps printable text only, however it reaches the edit,
// and its limit never cuts a character in two.
#include "grouping/ObsText.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace {

// Stored as a high and a low surrogate, so QString::size() counts it as two units; every limit
// case below depends on that.
const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, a surrogate pair

// Concatenates s n times; a count of zero or less gives an empty string. For example,
// repeated(Emoji, 60) has size 120.
QString repeated(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Walks the UTF-16 units one by one. A high surrogate directly followed by a low one counts as a
// whole pair and is skipped by the extra ++i. Any other surrogate returns true: a low one first,
// or a high one at the end. For example, a low unit followed by a high unit returns true at index
// 0.
bool hasLoneSurrogate(const QString &s)
{
    for (int i = 0; i < s.size(); ++i) {
        // The i + 1 < s.size() guard keeps at() in range when a high surrogate is the last unit;
        // that case falls through to the isSurrogate() branch.
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (s.at(i).isSurrogate())
            return true;
    }
    return false;
}

} // namespace

class ObsTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds a single code point that must vanish. fromUcs4 gives one UTF-16 unit below
    // 0x10000 and a surrogate pair above it, for example 0x1FFFF or 0xE0041. The last three rows
    // are built from raw QChar units so the string holds malformed UTF-16.
    void hostileCharacter_isDropped_data()
    {
        QTest::addColumn<QString>("hostile");
        const struct {
            const char *name;
            char32_t c;
        } rows[] = {
            {"tab", 0x09},
            {"line feed", 0x0A},
            {"carriage return", 0x0D},
            {"escape", 0x1B},
            {"delete", 0x7F},
            {"C1 next line", 0x85},
            {"line separator", 0x2028},
            {"paragraph separator", 0x2029},
            {"right-to-left override", 0x202E},
            {"left-to-right embedding", 0x202A},
            {"pop directional formatting", 0x202C},
            {"right-to-left isolate", 0x2067},
            {"pop directional isolate", 0x2069},
            {"right-to-left mark", 0x200F},
            {"arabic letter mark", 0x061C},
            {"zero-width space", 0x200B},
            {"zero-width non-joiner", 0x200C},
            {"zero-width joiner", 0x200D},
            {"word joiner", 0x2060},
            {"byte order mark", 0xFEFF},
            {"soft hyphen", 0xAD},
            {"interlinear annotation", 0xFFF9},
            {"non-character FFFE", 0xFFFE},
            {"non-character FFFF", 0xFFFF},
            {"non-character FDD0", 0xFDD0},
            {"non-character 1FFFF", 0x1FFFF},
            {"non-character 10FFFF", 0x10FFFF},
            {"private use", 0xE000},
            {"supplementary private use", 0xF0000},
            {"tag character", 0xE0041},
            {"unassigned", 0x0378},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << QString::fromUcs4(&row.c, 1);
        QTest::newRow("lone high surrogate") << QString(QChar(0xD83D));
        QTest::newRow("lone low surrogate") << QString(QChar(0xDE00));
        // Both surrogate halves are present but in the wrong order, so neither one forms a pair
        // and both must be removed.
        QTest::newRow("reversed pair") << (QString(QChar(0xDE00)) + QChar(0xD83D));
    }
    void hostileCharacter_isDropped()
    {
        QFETCH(QString, hostile);
        // clean() alone must remove every unit of the hostile text and join the surrounding
        // letters with nothing left between them.
        QCOMPARE(ObsText::clean(QStringLiteral("OTI") + hostile + QStringLiteral("XE")), QStringLiteral("OTIXE"));

        // The same in the edit, whether typed, pasted or inserted.
        QLineEdit edit;
        // The validator is parented to the edit, so Qt deletes it with the edit at the end of the
        // test.
        edit.setValidator(new ObsTextValidator(&edit));
        // The key events below go to a shown, exposed widget; waiting for exposure keeps them from
        // being sent before the window exists.
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::keyClicks(&edit, QStringLiteral("OTI"));
        // Each UTF-16 unit is sent as its own key event with Key_unknown, so a supplementary
        // character arrives as two separate halves, and the validator must refuse both of them.
        for (const QChar c : hostile)
            QTest::sendKeyEvent(QTest::KeyAction::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClicks(&edit, QStringLiteral("XE"));
        QCOMPARE(edit.text(), QStringLiteral("OTIXE"));

        edit.clear();
        // Paste path: only "A" and "B" survive, and the cursor ends right after the kept text at
        // position 2.
        QApplication::clipboard()->setText(QStringLiteral("A") + hostile + QStringLiteral("B"));
        edit.paste();
        QCOMPARE(edit.text(), QStringLiteral("AB"));
        QCOMPARE(edit.cursorPosition(), 2);

        // Inserts between "A" and "B". Hostile text on both sides of "-" must leave only the dash,
        // and the cursor lands after it at position 2.
        edit.setCursorPosition(1);
        edit.insert(hostile + QStringLiteral("-") + hostile);
        QCOMPARE(edit.text(), QStringLiteral("A-B"));
        QCOMPARE(edit.cursorPosition(), 2);

        // setText also goes through the filter in this test's expectation: only "Z" remains.
        edit.setText(hostile + QStringLiteral("Z"));
        QCOMPARE(edit.text(), QStringLiteral("Z"));
    }

    // Every row must come back from clean() unchanged. Combining marks, a no-break space, an
    // ideograph and a variation selector are printable in context and must not be stripped along
    // with the zero-width characters.
    void printableText_isKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("accents") << QString::fromUtf8("JOÃO DA CONCEIÇÃO, Nº 12 – PORTÃO B");
        QTest::newRow("combining accent") << QString::fromUtf8("JOA\xCC\x83O");
        // The literal is split after the \xA0 escape because a C++ hex escape keeps consuming hex
        // digits, and "10" would otherwise join it.
        QTest::newRow("no-break space") << QString::fromUtf8("R$\xC2\xA0"
                                                             "10");
        QTest::newRow("ideographs") << QString::fromUtf8("\xE5\xBA\x97");
        QTest::newRow("emoji with variation selector") << (Emoji + QString::fromUtf8("\xE2\x9D\xA4\xEF\xB8\x8F"));
        QTest::newRow("apostrophe and symbols") << QStringLiteral("D'AVILA <b>&amp; 100% \"OK\"");
    }
    void printableText_isKept()
    {
        QFETCH(QString, text);
        QCOMPARE(ObsText::clean(text), text);
    }

    // The store's varchar(100) holds an emoji as two characters.
    void limit_neverSplitsAPair_andKeepsWhatFits_data()
    {
        // "pasted" goes into an empty edit. "kept" is what must remain with the 100-unit limit,
        // counted in UTF-16 units after hostile text is dropped.
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // 60 emoji are 120 units. The limit of 100 holds exactly 50 whole pairs.
        QTest::newRow("60 emoji") << repeated(Emoji, 60) << repeated(Emoji, 50);
        // With "A" first, 1 + 2 × 49 = 99 units. A 50th emoji would need units 100 and 101, so the
        // edit stops at 99 rather than keep half a pair.
        QTest::newRow("odd start") << (QStringLiteral("A") + repeated(Emoji, 60))
                                   << (QStringLiteral("A") + repeated(Emoji, 49));
        // The 50 zero-width spaces are removed before counting, so all 100 X still fit.
        QTest::newRow("hostile do not count")
            << (repeated(QString(QChar(0x200B)), 50) + repeated(QStringLiteral("X"), 100))
            << repeated(QStringLiteral("X"), 100);
        // Each Ç counts as one unit here, so 100 of them fill the field exactly with nothing cut.
        QTest::newRow("exactly full") << repeated(QStringLiteral("Ç"), 100) << repeated(QStringLiteral("Ç"), 100);
    }
    void limit_neverSplitsAPair_andKeepsWhatFits()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QLineEdit edit;
        edit.setValidator(new ObsTextValidator(&edit));
        QApplication::clipboard()->setText(pasted);
        edit.paste();
        QCOMPARE(edit.text(), kept);
        // Beyond equality, no unpaired half may remain anywhere in the edit's text.
        QVERIFY(!hasLoneSurrogate(edit.text()));
        // The cursor ends right after what was kept, not after the whole clipboard text.
        QCOMPARE(edit.cursorPosition(), kept.size());
    }

    void fullField_refusesWhatIsTypedOrPastedInside()
    {
        QLineEdit edit;
        edit.setValidator(new ObsTextValidator(&edit));
        // 98 + 2 = 100 units, so the field is already full.
        edit.setText(repeated(QStringLiteral("A"), 98) + QStringLiteral("YZ"));
        edit.setCursorPosition(50);
        // Typing inside a full field is refused outright. The tail "YZ" is not pushed out to make
        // room.
        QTest::keyClicks(&edit, QStringLiteral("B"));
        QCOMPARE(edit.text(), repeated(QStringLiteral("A"), 98) + QStringLiteral("YZ"));

        // Room for one unit: the paste keeps what fits of its start, and a
        // pair is never cut to fill the room.
        edit.setText(repeated(QStringLiteral("A"), 99));
        // 99 units leave room for one. Pasting at 10 keeps "B". The emoji needs two units and is
        // not cut, and the "C" after it is not taken either.
        edit.setCursorPosition(10);
        QApplication::clipboard()->setText(QStringLiteral("B") + Emoji + QStringLiteral("C"));
        edit.paste();
        QCOMPARE(edit.text(),
                 repeated(QStringLiteral("A"), 10) + QStringLiteral("B") + repeated(QStringLiteral("A"), 89));
        // The cursor sits just after the single kept "B".
        QCOMPARE(edit.cursorPosition(), 11);

        edit.setText(repeated(QStringLiteral("A"), 99));
        edit.setCursorPosition(10);
        // The clipboard text starts with a pair that cannot fit into one free unit, so nothing is
        // inserted: the "B" after it is not used to fill the room.
        QApplication::clipboard()->setText(Emoji + QStringLiteral("B"));
        edit.paste();
        QCOMPARE(edit.text(), repeated(QStringLiteral("A"), 99));
        QCOMPARE(edit.cursorPosition(), 10);
    }
};

QTEST_MAIN(ObsTextTest)
#include "tst_obs_text.moc"
