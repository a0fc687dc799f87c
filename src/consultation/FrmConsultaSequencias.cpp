#include "FrmConsultaSequencias.h"

#include "SideWindow.h"
#include "ui/FormBuilder.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace FormBuilder;

FrmConsultaSequencias::FrmConsultaSequencias(QWidget *owner) : QWidget(owner)
{
    SideWindow::setUp(this, "FrmConsultaSequencias", 571, 504);

    auto *fechar = make<QPushButton>(this, "BitBtn1", 482, 8, 81, 25);
    fechar->setText(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, this, &QWidget::close);

    label(this, "Label14", 16, 50, QStringLiteral("Data1"));
    Dt1 = make<QDateEdit>(this, "Dt1", 16, 66, 97, 24);
    label(this, "Label15", 123, 50, QStringLiteral("Data2"));
    Dt2 = make<QDateEdit>(this, "Dt2", 123, 66, 97, 24);
    for (QDateEdit *d : {Dt1, Dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    label(this, "Label2", 241, 53, QStringLiteral("Sequência"));
    make<QLineEdit>(this, "EdtSeq", 241, 69, 66, 21);
    label(this, "Label1", 329, 52, QStringLiteral("Vendedor"));
    make<QLineEdit>(this, "EdtVnd", 329, 68, 63, 21);
    // The filter and the report are still to come: their buttons do nothing.
    make<QPushButton>(this, "BitBtn2", 482, 66, 81, 25)->setText(QStringLiteral("Filtrar"));

    auto *todas = make<QRadioButton>(this, "RadioButton1", 16, 96);
    todas->setText(QStringLiteral("Todas"));
    todas->setChecked(true);
    make<QRadioButton>(this, "RadioButton2", 96, 96)->setText(QStringLiteral("Desefetivadas"));
    make<QRadioButton>(this, "RadioButton3", 206, 96)->setText(QStringLiteral("Sem Agrupamento"));

    auto *grid = make<QTableView>(this, "DBGrid1", 16, 119, 547, 234);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();

    make<QPushButton>(this, "BitBtn3", 482, 471, 81, 25)->setText(QStringLiteral("Relatório"));

    auto *notice = make<QFrame>(this, "Panel1", 112, 192, 369, 97);
    notice->setFrameShape(QFrame::Panel);
    notice->setFrameShadow(QFrame::Raised);
    notice->setAutoFillBackground(true);
    auto *title = make<QLabel>(notice, "Label3", 0, 20, 369, 30);
    title->setAlignment(Qt::AlignCenter);
    title->setText(QStringLiteral("TELA EM DESENVOLVIMENTO"));
    QFont big = title->font();
    big.setBold(true);
    big.setPixelSize(21);
    title->setFont(big);
    QPalette red = title->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    title->setPalette(red);
    auto *wait = make<QLabel>(notice, "Label4", 0, 55, 369, 20);
    wait->setAlignment(Qt::AlignCenter);
    wait->setText(QStringLiteral("aguarde futuras atualizações"));
}

void FrmConsultaSequencias::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    SideWindow::placeAtWorkAreaCorner(this);
    Dt1->setDate(QDate::currentDate());
    Dt2->setDate(QDate::currentDate());
}
