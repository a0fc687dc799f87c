#pragma once

class QDateEdit;
class QWidget;

// The "Consultas" tab: past attendances by date range.
struct ConsultasTab {
    explicit ConsultasTab(QWidget *tab);

    QWidget *TabAtendimentos = nullptr;
    QDateEdit *Dt1 = nullptr;
    QDateEdit *Dt2 = nullptr;
};
