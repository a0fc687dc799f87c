#include "ConsultasTab.h"

#include "ui/FormBuilder.h"

#include <QDate>
#include <QDateEdit>

using namespace FormBuilder;

ConsultasTab::ConsultasTab(QWidget *tab) : TabAtendimentos(tab)
{
    Dt1 = make<QDateEdit>(tab, "Dt1", 8, 8, 100, 22);
    Dt2 = make<QDateEdit>(tab, "Dt2", 116, 8, 100, 22);
    for (QDateEdit *d : {Dt1, Dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
    }
}
