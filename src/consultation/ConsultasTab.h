#pragma once

class ClickLabel;
class ExitLineEdit;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The "Consultas" tab: past attendances by date range and operator, their
// standing and cancelled sequences, and the reprint's release panel.
struct ConsultasTab {
    explicit ConsultasTab(QWidget *tab);

    QWidget *TabAtendimentos = nullptr;
    QDateEdit *Dt1 = nullptr;
    QDateEdit *Dt2 = nullptr;
    QLineEdit *EdtVendedor = nullptr;
    QPushButton *BitBtn8 = nullptr;
    QPushButton *BtnReimpressao = nullptr;
    ClickLabel *ImgBuscaSeq = nullptr;
    QLabel *LblFiltroTotalAtendimentos = nullptr;
    QLabel *LblFiltroTotalSeqEfet = nullptr;
    QLabel *LblFiltroTotalSeqDesefet = nullptr;
    QListWidget *LBoxAtendimentos = nullptr;
    QListWidget *LBoxFiltraSeqEfetivadas = nullptr;
    QListWidget *LBoxFiltraSeqDesefetivadas = nullptr;
    QLabel *StatusBar2 = nullptr;

    // The supervisor's release.
    QFrame *PnlAutorizaReimpressao = nullptr;
    ExitLineEdit *Edit1 = nullptr;
    QLabel *Label29 = nullptr;
    QLineEdit *Edit2 = nullptr;
    ClickLabel *Image2 = nullptr;
    ClickLabel *Image3 = nullptr;
    QLabel *SBarUsrLiberacao = nullptr;
};
