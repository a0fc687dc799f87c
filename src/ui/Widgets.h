#pragma once

#include <QLabel>
#include <QLineEdit>

class QAbstractButton;

// The second press of a double click on a button is no second click, as on
// the panels: a print or a finalization that ends within the double-click
// interval would otherwise run again for one gesture. Buttons made through
// FormBuilder get it (push buttons only: a check box's second click is
// its own); a button where every click must count (a navigator's
// step) is given back its double clicks.
void actOncePerDoubleClick(QAbstractButton *button);
void actOnEveryClick(QAbstractButton *button);

// A panel or picture used as a button: a label that reports clicks. It
// takes no focus, so a click leaves the focus where it was.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget *parent = nullptr);
    // Colours as the design gives them: low byte red, then green, then blue.
    void setDesignColour(int bgr);
    int designColour() const { return m_colour; }
    // A child label that clicks through to this panel.
    void forwardClicksFrom(ClickLabel *child);

Q_SIGNALS:
    void clicked();

protected:
    // A click is a press and a release on the panel; the second press of a
    // double click is no new click, as on the original's panels.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_colour = -1;
    bool m_pressed = false;
};

QColor designColour(int bgr);

// Only ASCII digits, at most maxDigits of them, typed or pasted: codes and
// numbers enter the statements as whole numbers. Checked by hand, not by
// an expression, so that no expression engine starts with the window.
void digitsOnly(QLineEdit *edit, int maxDigits = 9);

// An edit that reports losing the focus (the operator lookup runs then).
class ExitLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
Q_SIGNALS:
    void exited();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

// A label whose one-line text keeps to its width: a smaller face, down to a
// floor, then cut with an ellipsis; never clipped.
class FitLabel : public QLabel {
    Q_OBJECT
public:
    explicit FitLabel(QWidget *parent = nullptr, int floorPixels = 8);

    // The face and the text as they are painted at the current width.
    QFont fittedFont() const;
    QString fittedText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_floorPixels;
};
