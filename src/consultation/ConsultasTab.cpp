/*
 * Builds the Consultas tab's widgets at fixed pixel positions on the given page and stores their
 * pointers in the ConsultasTab struct for Consultation to wire up. Local helpers make bold lists
 * with fixed row heights, purple counters, and a magnifier and a padlock drawn at run time.
 * buildReleasePanel adds the supervisor's release panel on top of the lists, hidden until a
 * reprint needs it. Only the status bar takes part in a layout. The constructor sets the tab order
 * last, because its final step reaches into the release panel, whose widgets exist only after
 * buildReleasePanel has run.
 */
#include "ConsultasTab.h"

#include "ui/FormBuilder.h"
#include "ui/Pictures.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace FormBuilder;

namespace {

// Rows of a list at the designed height.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    // Gives each row the fixed height but keeps the width the style computes, so rows stay the
    // same height whatever the font.
    FixedRowDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

// A password field that shows "#" for each character.
class HashPasswordStyle : public QProxyStyle {
public:
    // Only the password mask character is replaced; every other hint comes from the proxied style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// For example LBoxAtendimentos gets a 24-pixel bold font in 29-pixel rows, and the sequence lists
// get 19 pixels in 23-pixel rows.
QListWidget *list(QWidget *tab, const char *name, int x, int y, int w, int h, int pixelSize, int rowHeight)
{
    auto *l = make<QListWidget>(tab, name, x, y, w, h);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    l->setFont(f);
    // The delegate is parented to the list, so it is deleted with it.
    l->setItemDelegate(new FixedRowDelegate(rowHeight, l));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

QLabel *counter(QWidget *tab, const char *name, int x, int y)
{
    // The counter starts at "0", the same text Consultation shows when a filter finds nothing.
    QLabel *l = label(tab, name, x, y, QStringLiteral("0"), true);
    l->setMinimumWidth(24);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(128, 0, 128));
    l->setPalette(p);
    return l;
}

QPixmap magnifier(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The lens takes three fifths of the shorter side: for 30×32, d is 18, the circle spans 3 to
    // 21, and the handle runs from (19,19) to (26,28).
    const int d = qMin(size.width(), size.height()) * 3 / 5;
    p.setPen(QPen(QColor(0, 0, 83), 3));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRect(3, 3, d, d));
    p.setPen(QPen(QColor(0, 0, 83), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPoint(3 + d - 2, 3 + d - 2), QPoint(size.width() - 4, size.height() - 4));
    return pm;
}

QPixmap padlock(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = size.width(), h = size.height();
    p.setPen(QPen(QColor(255, 200, 40), 4));
    p.setBrush(Qt::NoBrush);
    // QPainter angles are in sixteenths of a degree, so 0 to 180*16 draws the top half of the
    // shackle. For 35×33 that arc sits in rect (8,3,17,16), the legs run from y 11 down to 16, and
    // the body is (3,14,29,16).
    p.drawArc(QRect(w / 4, 3, w / 2, h / 2), 0, 180 * 16);
    p.drawLine(w / 4, h / 4 + 3, w / 4, h / 2);
    p.drawLine(3 * w / 4, h / 4 + 3, 3 * w / 4, h / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 40));
    p.drawRoundedRect(QRect(3, h / 2 - 2, w - 6, h / 2), 3, 3);
    return pm;
}

void buildReleasePanel(ConsultasTab &t)
{
    // The panel sits at (3,5) over the filter fields; BtnReimpressaoClick moves it back to the
    // same spot before showing it.
    t.PnlAutorizaReimpressao = make<QFrame>(t.TabAtendimentos, "PnlAutorizaReimpressao", 3, 5, 297, 157);
    QFrame *panel = t.PnlAutorizaReimpressao;
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette blue = panel->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 83));
    panel->setPalette(blue);

    auto *icon = make<QLabel>(panel, "Image4", 13, 15, 35, 33);
    icon->setPixmap(padlock(QSize(35, 33)));
    whiteText(label(panel, "Label33", 52, 19, QStringLiteral("Liberação necessária"), true, 16), true, 16);
    whiteText(label(panel, "Label28", 13, 42, QStringLiteral("Usuário"), false, 16), false, 16);
    t.Edit1 = make<ExitLineEdit>(panel, "Edit1", 13, 61, 57, 21);
    auto *shape = make<QFrame>(panel, "Shape9", 74, 61, 209, 21);
    shape->setAutoFillBackground(true);
    QPalette white = shape->palette();
    white.setColor(QPalette::Window, Qt::white);
    shape->setPalette(white);
    t.Label29 = make<QLabel>(panel, "Label29", 80, 65, 197, 13);
    QFont bold = t.Label29->font();
    bold.setBold(true);
    bold.setPixelSize(11);
    t.Label29->setFont(bold);
    t.Label29->setText(QStringLiteral("<- Digite o usuário"));
    whiteText(label(panel, "Label30", 13, 89, QStringLiteral("Senha"), false, 16), false, 16);
    t.Edit2 = make<QLineEdit>(panel, "Edit2", 13, 109, 97, 21);
    // QWidget::setStyle does not take ownership of the style, so parenting it to Edit2 deletes it
    // with the field.
    auto *hashes = new HashPasswordStyle;
    hashes->setParent(t.Edit2);
    t.Edit2->setStyle(hashes);
    // The style's mask character is only used in Password echo mode.
    t.Edit2->setEchoMode(QLineEdit::Password);
    t.Image2 = make<ClickLabel>(panel, "Image2", 118, 105, 56, 28);
    t.Image2->setPixmap(Pictures::confirm(QSize(56, 28)));
    t.Image2->setCursor(Qt::PointingHandCursor);
    t.Image3 = make<ClickLabel>(panel, "Image3", 248, 100, 35, 33);
    t.Image3->setPixmap(Pictures::close(QSize(35, 33)));
    t.Image3->setCursor(Qt::PointingHandCursor);
    // This bar shows the release messages, such as the refusal text from Image2Click.
    t.SBarUsrLiberacao = make<QLabel>(panel, "SBarUsrLiberacao", 1, 137, 295, 19);
    t.SBarUsrLiberacao->setFrameShape(QFrame::StyledPanel);
    t.SBarUsrLiberacao->setAutoFillBackground(true);
    t.SBarUsrLiberacao->setPalette(QPalette(QColor(240, 240, 240)));
    // Tab goes from the user code to the password.
    QWidget::setTabOrder(t.Edit1, t.Edit2);
    // The panel starts hidden and appears only when a reprint needs a release.
    panel->hide();
}

} // namespace

// TabAtendimentos keeps the page itself; Consultation parents itself to it and watches its Show
// event.
ConsultasTab::ConsultasTab(QWidget *tab) : TabAtendimentos(tab)
{
    label(tab, "Label14", 7, 14, QStringLiteral("Data1"));
    Dt1 = make<QDateEdit>(tab, "Dt1", 7, 30, 97, 24);
    label(tab, "Label15", 114, 14, QStringLiteral("Data2"));
    Dt2 = make<QDateEdit>(tab, "Dt2", 114, 30, 97, 24);
    // Both dates start at today, so an unchanged filter covers the current day.
    for (QDateEdit *d : {Dt1, Dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
    }
    label(tab, "Label8", 228, 12, QStringLiteral("Vendedor"));
    EdtVendedor = make<QLineEdit>(tab, "EdtVendedor", 228, 28, 64, 27);
    QFont big = EdtVendedor->font();
    big.setPixelSize(16);
    EdtVendedor->setFont(big);

    BitBtn8 = make<QPushButton>(tab, "BitBtn8", 7, 66, 97, 23);
    BitBtn8->setText(QStringLiteral("Filtrar"));
    BtnReimpressao = make<QPushButton>(tab, "BtnReimpressao", 110, 66, 111, 23);
    BtnReimpressao->setText(QStringLiteral("Reimpressão"));
    // Enter on a focused button presses it, as the load leaves the focus there.
    BitBtn8->setAutoDefault(true);
    BtnReimpressao->setAutoDefault(true);
    ImgBuscaSeq = make<ClickLabel>(tab, "ImgBuscaSeq", 256, 61, 30, 32);
    ImgBuscaSeq->setPixmap(magnifier(QSize(30, 32)));
    ImgBuscaSeq->setCursor(Qt::PointingHandCursor);
    ImgBuscaSeq->setToolTip(QStringLiteral("Buscar Sequencia ( F12 )"));

    label(tab, "Label7", 3, 96, QStringLiteral("Atendimentos"));
    LblFiltroTotalAtendimentos = counter(tab, "LblFiltroTotalAtendimentos", 86, 96);
    label(tab, "Label6", 114, 96, QStringLiteral("Efetivadas"));
    LblFiltroTotalSeqEfet = counter(tab, "LblFiltroTotalSeqEfet", 176, 95);
    label(tab, "Label25", 209, 96, QStringLiteral("Desefetivadas"));
    LblFiltroTotalSeqDesefet = counter(tab, "LblFiltroTotalSeqDesefet", 292, 95);

    // The list() arguments after the geometry are the font pixel size and the row height.
    LBoxAtendimentos = list(tab, "LBoxAtendimentos", 7, 115, 97, 247, 24, 29);
    LBoxFiltraSeqEfetivadas = list(tab, "LBoxFiltraSeqEfetivadas", 114, 114, 86, 248, 19, 23);
    LBoxFiltraSeqDesefetivadas = list(tab, "LBoxFiltraSeqDesefetivadas", 209, 114, 87, 248, 19, 23);

    // Only the status bar is laid out: it keeps to the bottom of the tab.
    StatusBar2 = new QLabel;
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    StatusBar2->setFixedHeight(21);
    StatusBar2->setAlignment(Qt::AlignCenter);
    StatusBar2->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(StatusBar2);

    // This must run before the tab order below, which uses Edit1 and would otherwise see a null
    // pointer.
    buildReleasePanel(*this);

    // The focus chain follows the filter, then the lists and the reprint button, and ends at
    // Edit1, where buildReleasePanel continues it to Edit2.
    QWidget::setTabOrder(Dt1, Dt2);
    QWidget::setTabOrder(Dt2, EdtVendedor);
    QWidget::setTabOrder(EdtVendedor, BitBtn8);
    QWidget::setTabOrder(BitBtn8, LBoxAtendimentos);
    QWidget::setTabOrder(LBoxAtendimentos, BtnReimpressao);
    QWidget::setTabOrder(BtnReimpressao, LBoxFiltraSeqEfetivadas);
    QWidget::setTabOrder(LBoxFiltraSeqEfetivadas, LBoxFiltraSeqDesefetivadas);
    QWidget::setTabOrder(LBoxFiltraSeqDesefetivadas, Edit1);
}
