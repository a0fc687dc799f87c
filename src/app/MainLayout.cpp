/*
 * Builds the main window's widget tree at fixed pixel positions. The tree has a top bar of panel
 * buttons with a hidden closing confirmation, a four-page tab control, a hidden about panel and a
 * sign-in panel that covers the whole window. buildMainLayout is the one entry point. It stores
 * every widget the rest of the program needs in a MainWidgets record, and the per-page builders
 * read their tab pages back from that record, so the pages must exist before those builders run.
 * Every widget ends up with a parent, so Qt's parent ownership frees them with the window.
 */
#include "MainLayout.h"

#include "MainWidgets.h"
#include "ui/Pictures.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// Colour codes in the design's integer form; they reach the screen only through designColour and
// ClickLabel::setDesignColour, never as a raw QColor.
constexpr int kDarkBlue = 5439488;
constexpr int kDarkGreen = 27136;
constexpr int kOlive = 28527;

// Creates a named child widget. With the default width of -1 only the position is set and the
// widget keeps its own size, so callers such as label size it afterwards; any width of zero or
// more applies the full geometry, and h is then used as given.
template <typename T>
T *make(QWidget *parent, const char *name, int x, int y, int w = -1, int h = -1)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    if (w >= 0)
        widget->setGeometry(x, y, w, h);
    else
        widget->move(x, y);
    return widget;
}

// Creates a label sized to its text: make places it without a size, and adjustSize runs after the
// font and text are set, so the size is fixed at that moment and later text or font changes do not
// resize it.
QLabel *label(QWidget *parent, const char *name, int x, int y, const QString &text, bool bold = false,
              int pixelSize = 11)
{
    auto *l = make<QLabel>(parent, name, x, y);
    QFont f = l->font();
    f.setBold(bold);
    f.setPixelSize(pixelSize);
    l->setFont(f);
    l->setText(text);
    l->adjustSize();
    return l;
}

// Changes only the WindowText colour role, so the background still comes from the palette or the
// parent; the bold flag and pixel size replace whatever font settings the widget had before.
void whiteText(QWidget *w, bool bold, int pixelSize)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
    QFont f = w->font();
    f.setBold(bold);
    f.setPixelSize(pixelSize);
    w->setFont(f);
}

// A raised, framed ClickLabel with centred white caption and a pointing-hand cursor, coloured from
// one of the design codes above; used for the top-bar buttons and the two large action panels.
ClickLabel *panelButton(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &caption,
                        int colour, bool bold, int pixelSize)
{
    auto *p = make<ClickLabel>(parent, name, x, y, w, h);
    p->setText(caption);
    p->setAlignment(Qt::AlignCenter);
    p->setDesignColour(colour);
    p->setCursor(Qt::PointingHandCursor);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    whiteText(p, bold, pixelSize);
    return p;
}

// A total under the grid: centred, bold, 13 pixels, in a white box.
QLabel *totalBox(QWidget *parent, const char *name, int x, int y, int w)
{
    auto *l = make<QLabel>(parent, name, x, y, w, 20);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(13);
    l->setFont(f);
    l->setText(QStringLiteral("0"));
    return l;
}

// The three buttons share a strip 320 pixels wide: x 3 to 105, 108 to 227 and 230 to 315, all at y
// 2 and 23 high.
void buildTopBar(QWidget *window, MainWidgets &w)
{
    w.PnlMinimizar = panelButton(window, "PnlMinimizar", 108, 2, 119, 23, QStringLiteral("MINIMIZAR ( F11 )"),
                                 kDarkBlue, false, 11);
    w.PnlDeslogar = panelButton(window, "PnlDeslogar", 3, 2, 102, 23, QStringLiteral("DESLOGAR ( F6 )"), kDarkBlue,
                                false, 11);
    w.PnlFechar = panelButton(window, "PnlFechar", 230, 2, 85, 23, QStringLiteral("FECHAR ( F4 )"), kDarkBlue,
                              false, 11);

    // The confirmation frame starts at 0,0 and is 320 by 35, so when shown it covers all three
    // top-bar buttons; it starts hidden.
    w.PnlConfirmaFechamento = make<QFrame>(window, "PnlConfirmaFechamento", 0, 0, 320, 35);
    w.PnlConfirmaFechamento->setAutoFillBackground(true);
    QPalette p = w.PnlConfirmaFechamento->palette();
    p.setColor(QPalette::Window, designColour(kDarkBlue));
    w.PnlConfirmaFechamento->setPalette(p);
    w.BtnConfirmaSaida = make<QPushButton>(w.PnlConfirmaFechamento, "BtnConfirmaSaida", 11, 5, 158, 25);
    w.BtnConfirmaSaida->setText(QStringLiteral("Confirmar Fechamento"));
    w.BtnConfirmaSaida->setDefault(true);
    w.BtnCancelaSaida = make<QPushButton>(w.PnlConfirmaFechamento, "BtnCancelaSaida", 173, 5, 134, 25);
    w.BtnCancelaSaida->setText(QStringLiteral("Cancelar"));
    w.PnlConfirmaFechamento->hide();
}

void buildPrincipal(MainWidgets &w)
{
    QWidget *tab = w.TabPrincipal;
    QLabel *l22 = label(tab, "Label22", 14, 11, QStringLiteral("Obs / Cliente ( F3 )"), true);
    Q_UNUSED(l22);
    w.CBoxAtivaRestaurar = make<QCheckBox>(tab, "CBoxAtivaRestaurar", 132, 10, 158, 17);
    w.CBoxAtivaRestaurar->setText(QStringLiteral("Restaurar a cada efetivação"));

    w.EdtObs = make<QLineEdit>(tab, "EdtObs", 4, 30, 292, 27);
    QFont obsFont = w.EdtObs->font();
    obsFont.setPixelSize(16);
    w.EdtObs->setFont(obsFont);
    // textEdited fires only for user edits, not for setText, so rewriting the text here does not
    // re-enter the handler. The cursor position is saved and restored because setText moves it to
    // the end; typing "a" after "AB" gives "ABa", which becomes "ABA" with the cursor kept at 3.
    QObject::connect(w.EdtObs, &QLineEdit::textEdited, w.EdtObs, [e = w.EdtObs](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(pos);
        }
    });

    w.PnlAcionamento = panelButton(tab, "PnlAcionamento", 3, 57, 292, 55, QStringLiteral("NOVO ATENDIMENTO ( F5 )"),
                                   kDarkGreen, true, 13);
    // The caption sits over the top 14 pixels of the 55-pixel panel; forwardClicksFrom hands it to
    // the panel so that the panel's click covers the caption area as well.
    w.LblAvisoPnlAcionamento = make<ClickLabel>(w.PnlAcionamento, "LblAvisoPnlAcionamento", 0, 2, 292, 14);
    w.LblAvisoPnlAcionamento->setText(QStringLiteral("TERMINAL LIVRE !"));
    w.LblAvisoPnlAcionamento->setAlignment(Qt::AlignCenter);
    w.LblAvisoPnlAcionamento->setCursor(Qt::PointingHandCursor);
    whiteText(w.LblAvisoPnlAcionamento, false, 10);
    w.PnlAcionamento->forwardClicksFrom(w.LblAvisoPnlAcionamento);

    // Placed one pixel below the new-attendance panel with the same size, so the two occupy the
    // same spot; this one starts hidden.
    w.PnlAguardando = panelButton(tab, "PnlAguardando", 3, 58, 292, 55, QStringLiteral("AGUARDANDO / CANCELAR"),
                                  kOlive, true, 13);
    w.Label31 = make<ClickLabel>(w.PnlAguardando, "Label31", 0, 2, 292, 14);
    w.Label31->setText(QStringLiteral("TERMINAL OCULTADO"));
    w.Label31->setAlignment(Qt::AlignCenter);
    w.Label31->setCursor(Qt::PointingHandCursor);
    whiteText(w.Label31, false, 10);
    w.PnlAguardando->forwardClicksFrom(w.Label31);
    w.PnlAguardando->hide();

    // Read-only grid with whole-row, single selection and no row header; rows are 18 pixels high.
    w.DBGrid1 = make<QTableView>(tab, "DBGrid1", 3, 114, 292, 219);
    w.DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w.DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    w.DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    w.DBGrid1->verticalHeader()->hide();
    w.DBGrid1->verticalHeader()->setDefaultSectionSize(18);

    label(tab, "Label1", 5, 339, QStringLiteral("Valor Total"), true);
    // The three totals sit side by side under the grid and start at "0" (set by totalBox).
    w.LblValorTotal = totalBox(tab, "LblValorTotal", 8, 359, 100);
    label(tab, "Label21", 114, 339, QStringLiteral("Quantidade(s)"), true);
    w.LblTotalItens = totalBox(tab, "LblTotalItens", 118, 359, 85);
    label(tab, "Label23", 209, 339, QStringLiteral("Peso KG"), true);
    w.LblPesoTotal = totalBox(tab, "LblPesoTotal", 212, 359, 83);

    label(tab, "Label26", 3, 383, QStringLiteral("Recebido R$"), true);
    w.EdtValorPago = make<QLineEdit>(tab, "EdtValorPago", 3, 398, 107, 24);
    label(tab, "Label27", 115, 383, QStringLiteral("Troco"), true);
    w.ShapeTroco = make<QFrame>(tab, "ShapeTroco", 114, 398, 92, 24);
    w.ShapeTroco->setFrameShape(QFrame::Box);
    w.ShapeTroco->setAutoFillBackground(true);
    w.LblTroco = make<QLabel>(w.ShapeTroco, "LblTroco", 3, 3, 86, 18);
    QFont trocoFont = w.LblTroco->font();
    trocoFont.setBold(true);
    trocoFont.setPixelSize(13);
    w.LblTroco->setFont(trocoFont);
    w.LblTroco->setText(QString());

    w.BitBtn5 = make<QPushButton>(tab, "BitBtn5", 211, 401, 42, 22);
    w.BitBtn5->setText(QStringLiteral("SOBRE"));
    // The green and orange lights share one geometry; only the green one is visible at start.
    w.ImgVerde = make<QLabel>(tab, "ImgVerde", 268, 392, 29, 31);
    w.ImgVerde->setPixmap(Pictures::light(QSize(29, 31), QColor(0, 160, 0)));
    w.ImgVerde->setToolTip(QStringLiteral("Módulo liberado!"));
    w.ImgLaranja = make<QLabel>(tab, "ImgLaranja", 268, 392, 29, 31);
    w.ImgLaranja->setPixmap(Pictures::light(QSize(29, 31), QColor(255, 140, 0)));
    w.ImgLaranja->setToolTip(QStringLiteral("Módulo oculpado!"));
    w.ImgLaranja->hide();

    w.StatusBar1 = make<QLabel>(tab, "StatusBar1", 5, 432, 292, 19);
    w.StatusBar1->setAlignment(Qt::AlignCenter);
    w.StatusBar1->setFrameShape(QFrame::StyledPanel);
    // LogTab looks this bar up through the window by the object name "ProgressBar1" to log update
    // hints, so the name must stay as is.
    w.ProgressBar1 = make<QProgressBar>(tab, "ProgressBar1", 0, 452, 306, 11);
    w.ProgressBar1->setRange(0, 100);
    w.ProgressBar1->setValue(0);
    w.ProgressBar1->setTextVisible(false);
}

void buildConsultas(MainWidgets &w)
{
    QWidget *tab = w.TabAtendimentos;
    w.Dt1 = make<QDateEdit>(tab, "Dt1", 8, 8, 100, 22);
    w.Dt2 = make<QDateEdit>(tab, "Dt2", 116, 8, 100, 22);
    // Both dates start at the current day, taken when the layout is built, and show as
    // day/month/year.
    for (QDateEdit *d : {w.Dt1, w.Dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
    }
}

void buildParametros(MainWidgets &w)
{
    QWidget *tab = w.TabParametros;
    // The two start-up buttons sit side by side above Panel1, which is left empty here.
    w.SpeedButton3 = make<QPushButton>(tab, "SpeedButton3", 17, 18, 125, 24);
    w.SpeedButton3->setText(QStringLiteral("Colocar na Inicialização"));
    w.SpeedButton3->setToolTip(QStringLiteral("Colocar no Inicialização"));
    w.SpeedButton4 = make<QPushButton>(tab, "SpeedButton4", 155, 18, 125, 24);
    w.SpeedButton4->setText(QStringLiteral("Tirar da Inicialização"));
    w.Panel1 = make<QFrame>(tab, "Panel1", 17, 77, 262, 276);
    w.Panel1->setFrameShape(QFrame::StyledPanel);
}

void buildSobre(QWidget *window, MainWidgets &w)
{
    w.PnlSobre = make<QFrame>(window, "PnlSobre", 321, 219, 283, 230);
    w.PnlSobre->setAutoFillBackground(true);
    QPalette p = w.PnlSobre->palette();
    // The about panel's background takes the active Highlight colour of the current palette, so it
    // follows the platform style rather than a design code.
    p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Highlight));
    w.PnlSobre->setPalette(p);
    w.PnlSobre->setFrameShape(QFrame::Panel);
    w.PnlSobre->setFrameShadow(QFrame::Raised);

    whiteText(label(w.PnlSobre, "Label16", 16, 8, QStringLiteral("FILIAL:"), true), true, 11);
    // totalBox is reused for its white, bold box; the text is then cleared and aligned left,
    // replacing its centred "0".
    w.LblNomeFilial = totalBox(w.PnlSobre, "LblNomeFilial", 21, 26, 232);
    w.LblNomeFilial->setText(QString());
    w.LblNomeFilial->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    whiteText(label(w.PnlSobre, "Label17", 16, 48, QStringLiteral("USUÁRIO:"), true), true, 11);
    w.LblNomeUsuario = totalBox(w.PnlSobre, "LblNomeUsuario", 20, 66, 232);
    w.LblNomeUsuario->setText(QString());
    w.LblNomeUsuario->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The web and phone labels are created with empty text, so adjustSize leaves them at the size
    // of an empty label.
    QLabel *web = label(w.PnlSobre, "Label19", 70, 118, QString());
    QLabel *phones = label(w.PnlSobre, "Label20", 60, 135, QString());
    whiteText(web, true, 11);
    whiteText(phones, false, 11);

    w.ImgHelpDesk2 = make<ClickLabel>(w.PnlSobre, "ImgHelpDesk2", 16, 174, 56, 46);
    w.ImgHelpDesk2->setPixmap(Pictures::support(QSize(56, 46)));
    w.ImgHelpDesk2->setCursor(Qt::PointingHandCursor);
    w.ImgHelpDesk2->setToolTip(QStringLiteral("Clique aqui para abrir atendimento com a gente!"));
    w.LblVersao = label(w.PnlSobre, "LblVersao", 128, 171, QString(), true);
    whiteText(w.LblVersao, true, 11);
    w.BtnZeraSequencias = make<QPushButton>(w.PnlSobre, "BtnZeraSequencias", 99, 199, 88, 23);
    w.BtnZeraSequencias->setText(QStringLiteral("Zerar"));
    w.BtnZeraSequencias->setToolTip(QStringLiteral("Zerar minhas sequências"));
    w.BitBtn6 = make<QPushButton>(w.PnlSobre, "BitBtn6", 199, 197, 65, 25);
    w.BitBtn6->setText(QStringLiteral("OK"));
    w.PnlSobre->hide();
}

void buildLogin(QWidget *window, MainWidgets &w)
{
    // The sign-in panel has the same origin and size as the window area (320 by 535), so when
    // raised it hides everything else.
    w.PnlLogin = make<QFrame>(window, "PnlLogin", 0, 0, 320, 535);
    w.PnlLogin->setAutoFillBackground(true);
    QPalette p = w.PnlLogin->palette();
    p.setColor(QPalette::Window, designColour(kDarkBlue));
    w.PnlLogin->setPalette(p);

    // The background picture fills the whole panel and is scaled to it; every other sign-in widget
    // is created after it, so each stacks above it.
    w.ImgLogin = make<QLabel>(w.PnlLogin, "ImgLogin", 0, 0, 320, 535);
    w.ImgLogin->setScaledContents(true);
    w.ImgLogin->setPixmap(Pictures::loginBackground(QSize(320, 535)));

    w.PnlTerminal = make<QLabel>(w.PnlLogin, "PnlTerminal", 16, 17, 185, 28);
    w.PnlTerminal->setFrameShape(QFrame::Panel);
    w.PnlTerminal->setFrameShadow(QFrame::Sunken);
    w.PnlTerminal->setAlignment(Qt::AlignCenter);
    whiteText(w.PnlTerminal, true, 13);

    w.LblStatus = label(w.PnlLogin, "LblStatus", 235, 16, QStringLiteral("CONECTADO"), true);
    w.LblStatus->setAlignment(Qt::AlignRight);
    whiteText(w.LblStatus, true, 11);
    w.LblVersaoLogim = label(w.PnlLogin, "LblVersaoLogim", 251, 34, QString(), true);
    w.LblVersaoLogim->setAlignment(Qt::AlignRight);
    whiteText(w.LblVersaoLogim, true, 11);

    w.Image1 = make<ClickLabel>(w.PnlLogin, "Image1", 238, 80, 62, 53);
    w.Image1->setPixmap(Pictures::support(QSize(62, 53)));
    w.Image1->setCursor(Qt::PointingHandCursor);
    w.Image1->setToolTip(QStringLiteral("Abrir atendimento com o suporte!"));

    w.Panel2 = make<QFrame>(w.PnlLogin, "Panel2", 15, 333, 287, 104);
    QLabel *l3 = label(w.Panel2, "Label3", 10, 6, QStringLiteral("Usuário"), true, 16);
    whiteText(l3, true, 16);
    w.EdtCodUsuario = make<ExitLineEdit>(w.Panel2, "EdtCodUsuario", 10, 25, 57, 21);
    // Shape1 is created before LblNomeLogin, so the name label stacks above this white box and
    // appears to sit inside it.
    auto *shape = make<QFrame>(w.Panel2, "Shape1", 71, 25, 209, 21);
    shape->setAutoFillBackground(true);
    QPalette white = shape->palette();
    white.setColor(QPalette::Window, Qt::white);
    shape->setPalette(white);
    w.LblNomeLogin = make<QLabel>(w.Panel2, "LblNomeLogin", 77, 29, 197, 13);
    QFont nf = w.LblNomeLogin->font();
    nf.setBold(true);
    w.LblNomeLogin->setFont(nf);
    w.LblNomeLogin->setText(QStringLiteral("<- Digite o usuário"));
    QLabel *l4 = label(w.Panel2, "Label4", 10, 53, QStringLiteral("Senha"), true, 16);
    whiteText(l4, true, 16);
    w.EdtSenha = make<QLineEdit>(w.Panel2, "EdtSenha", 10, 73, 62, 21);
    w.EdtSenha->setEchoMode(QLineEdit::Password);
    w.ImgConfirmarAcesso = make<ClickLabel>(w.Panel2, "ImgConfirmarAcesso", 80, 67, 58, 28);
    w.ImgConfirmarAcesso->setPixmap(Pictures::confirm(QSize(58, 28)));
    w.ImgConfirmarAcesso->setCursor(Qt::PointingHandCursor);
    w.ImgConfirmarAcesso->setToolTip(QStringLiteral("Confirmar"));
    w.Image5 = make<ClickLabel>(w.Panel2, "Image5", 246, 65, 39, 30);
    w.Image5->setPixmap(Pictures::close(QSize(39, 30)));
    w.Image5->setCursor(Qt::PointingHandCursor);
    w.Image5->setToolTip(QStringLiteral("Fechar"));
    // Tab from the user code goes to the password field.
    QWidget::setTabOrder(w.EdtCodUsuario, w.EdtSenha);
}

} // namespace

void buildMainLayout(QWidget *window, MainWidgets &w)
{
    buildTopBar(window, w);

    w.PageControl1 = make<QTabWidget>(window, "PageControl1", 3, 35, 314, 495);
    // The pages are created without a parent; addTab reparents each one to the tab widget, which
    // then owns it.
    w.TabPrincipal = new QWidget;
    w.TabPrincipal->setObjectName(QStringLiteral("TabPrincipal"));
    w.TabAtendimentos = new QWidget;
    w.TabAtendimentos->setObjectName(QStringLiteral("TabAtendimentos"));
    w.TabParametros = new QWidget;
    w.TabParametros->setObjectName(QStringLiteral("TabParametros"));
    w.TabSheet1 = new QWidget;
    w.TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    w.PageControl1->addTab(w.TabPrincipal, QStringLiteral("Principal"));
    w.PageControl1->addTab(w.TabAtendimentos, QStringLiteral("Consultas"));
    w.PageControl1->addTab(w.TabParametros, QStringLiteral("Configurações"));
    w.PageControl1->addTab(w.TabSheet1, QStringLiteral("Log"));
    w.PageControl1->setCurrentWidget(w.TabPrincipal);

    // Runs after the pages exist, since each builder takes its page from the record.
    buildPrincipal(w);
    buildConsultas(w);
    buildParametros(w);
    // A read-only log memo with a permanent vertical scroll bar, created on the "Log" page at the
    // same geometry LogTab uses.
    w.MmLog = make<QPlainTextEdit>(w.TabSheet1, "MmLog", 8, 16, 281, 441);
    w.MmLog->setReadOnly(true);
    w.MmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    buildSobre(window, w);
    // Stacking, bottom to top: minimize, tabs, about, sign-out, close,
    // closing confirmation, sign-in panel.
    w.PnlMinimizar->lower();
    w.PageControl1->raise();
    w.PnlSobre->raise();
    w.PnlDeslogar->raise();
    w.PnlFechar->raise();
    w.PnlConfirmaFechamento->raise();
    // The sign-in panel is built after the stacking calls and raised last, so it ends above every
    // other widget, the closing confirmation included.
    buildLogin(window, w);
    w.PnlLogin->raise();
}
