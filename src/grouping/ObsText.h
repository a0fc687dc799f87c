#pragma once

#include <QString>
#include <QValidator>

// The attendance's observation keeps printable text only: it is stored in
// the attendance and in every grouped sale, and printed on the list.
namespace ObsText {

// QN_Atendimento_Agrupado.Obs is a varchar(100): the store keeps a character
// beyond the Basic Multilingual Plane (an emoji) as two, so it counts two
// here too, or a full field would be refused at the finalization.
constexpr int MaxWidth = 100;

// False for controls, line and paragraph separators, format characters
// (bidirectional controls, zero-width characters, the BOM), surrogates,
// private-use, unassigned and non-characters.
bool printable(char32_t c);

// Drops what is not printable and, when the rest is wider than maxWidth,
// the characters just before *pos (what was inserted last), then the last
// ones. A surrogate pair is kept or dropped whole. *pos (a UTF-16 index, may
// be null; -1 for the end) follows the characters it stood behind.
QString clean(const QString &text, int maxWidth = MaxWidth, int *pos = nullptr);

} // namespace ObsText

// Applies ObsText::clean to whatever reaches the edit: typed, pasted or set.
class ObsTextValidator : public QValidator {
public:
    explicit ObsTextValidator(QObject *parent = nullptr, int maxWidth = ObsText::MaxWidth);
    State validate(QString &input, int &pos) const override;

private:
    int m_maxWidth;
};
