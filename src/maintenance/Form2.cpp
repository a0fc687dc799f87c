/*
 * Builds the fixed-size update dialog and creates its controls only when first asked for. The
 * constructor sets just the window's title, flags, font, size and centred position. fields() runs
 * build() once, on its first call, and afterwards returns the same pointers. build() places two
 * group boxes on a background frame: the running version's fields in the upper one, and the new
 * version's fields plus a multi-line text box in the lower one. It then wires the two buttons to
 * accept and reject, so the dialog's finished signal carries Accepted or Rejected.
 */
#include "Form2.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Every edit is 21 pixels high. ClickFocus keeps it out of the Tab order while it still takes
// focus when clicked.
QLineEdit *readOnlyEdit(QWidget *parent, const char *name, int x, int y, int w)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, w, 21);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    return e;
}

// The label is placed by its top-left corner only, with no size given here.
void caption(QWidget *parent, const char *name, int x, int y, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
}

// Each group spans the frame's full width of 471. The second selector resets every descendant, so
// only the caption is bold and coloured and the fields keep the normal text colour.
QGroupBox *group(QWidget *parent, const char *name, const QString &title, int y, int h)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(0, y, 471, h);
    // Bold caption in (0, 64, 128); the fields keep the normal font.
    g->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: rgb(0, 64, 128); } "
                                    "QGroupBox * { font-weight: normal; color: palette(text); }"));
    return g;
}

} // namespace

Form2::Form2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Atualização"));
    // Only the title and close-button hints are set, so no minimize or maximize buttons appear.
    // The fixed-size hint and setFixedSize keep the dialog from being resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    // The frame is 471 by 361 at offset 10, so the size is 10 + 471 + 10 = 491 wide and 10 + 361 +
    // 10 = 381 high.
    setFixedSize(491, 381);
    // The dialog is centred on the primary screen's available area. Without a primary screen, the
    // window system chooses the position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The controls are children of the dialog, so the returned pointers stay valid for the dialog's
// life. A second call builds nothing new.
const Form2::Fields &Form2::fields()
{
    if (!m_built) {
        m_built = true;
        build();
    }
    return m_fields;
}

void Form2::build()
{
    Fields &f = m_fields;
    // Both groups use coordinates inside this frame. The lower group spans frame y 105 to 323,
    // which is dialog y 115 to 333.
    auto *fundo = new QFrame(this);
    fundo->setObjectName(QStringLiteral("PanFundo"));
    fundo->setGeometry(10, 10, 471, 361);

    QGroupBox *atual = group(fundo, "GbxAtual", QStringLiteral("Dados da versão atual:"), 0, 95);
    caption(atual, "Label7", 10, 26, QStringLiteral("Arquivo:"));
    f.EdtArquivo = readOnlyEdit(atual, "EdtArquivo", 60, 22, 397);
    caption(atual, "Label2", 10, 58, QStringLiteral("Versão:"));
    f.EdtVersaoAtual = readOnlyEdit(atual, "EdtVersaoAtual", 60, 54, 73);
    caption(atual, "Label1", 170, 58, QStringLiteral("Data:"));
    f.EdtDataAtual = readOnlyEdit(atual, "EdtDataAtual", 200, 54, 89);
    caption(atual, "Label6", 313, 58, QStringLiteral("Tamanho:"));
    f.EdtTamanhoAtual = readOnlyEdit(atual, "EdtTamanhoAtual", 363, 54, 95);

    QGroupBox *nova = group(fundo, "GbxNova", QStringLiteral("Dados da nova versão:"), 105, 218);
    caption(nova, "Label4", 10, 28, QStringLiteral("Versão:"));
    f.EdtNovaVersao = readOnlyEdit(nova, "EdtNovaVersao", 60, 24, 73);
    caption(nova, "Label5", 170, 28, QStringLiteral("Data:"));
    f.EdtNovaData = readOnlyEdit(nova, "EdtNovaData", 200, 24, 89);
    caption(nova, "Label8", 313, 28, QStringLiteral("Tamanho:"));
    f.EdtNovoTamanho = readOnlyEdit(nova, "EdtNovoTamanho", 363, 24, 95);
    caption(nova, "Label3", 10, 60, QStringLiteral("Informações:"));
    // The text box is read-only and always shows its vertical scroll bar, even when the text fits.
    f.MemInfo = new QPlainTextEdit(nova);
    f.MemInfo->setObjectName(QStringLiteral("MemInfo"));
    f.MemInfo->setGeometry(10, 78, 448, 126);
    f.MemInfo->setReadOnly(true);
    f.MemInfo->setFocusPolicy(Qt::ClickFocus);
    f.MemInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The buttons are children of the dialog, not the frame. They sit at dialog y 345, over the
    // frame's bottom strip, and are drawn above it because they are created later. As the default
    // button, Atualizar also answers Enter.
    f.BtnAtualizar = new QPushButton(QStringLiteral("&Atualizar"), this);
    f.BtnAtualizar->setObjectName(QStringLiteral("BtnAtualizar"));
    f.BtnAtualizar->setGeometry(299, 345, 85, 23);
    f.BtnAtualizar->setDefault(true);
    f.BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    f.BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    f.BtnCancelar->setGeometry(395, 345, 85, 23);
    // These connections decide the result the finished signal reports: Accepted for Atualizar,
    // Rejected for Cancelar or closing the window.
    connect(f.BtnAtualizar, &QPushButton::clicked, this, &QDialog::accept);
    connect(f.BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}
