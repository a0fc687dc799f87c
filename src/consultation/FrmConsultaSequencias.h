#pragma once

#include <QWidget>

class QDateEdit;

// The sequence consultation screen, still being developed: its filter
// controls under a notice; only "Fechar" acts.
class FrmConsultaSequencias : public QWidget {
    Q_OBJECT
public:
    explicit FrmConsultaSequencias(QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override; // FormShow

private:
    QDateEdit *Dt1 = nullptr;
    QDateEdit *Dt2 = nullptr;
};
