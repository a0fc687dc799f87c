/*
 * Collects the widget pointers of the "Principal" tab; each stays null until the constructor
 * builds it on the tab passed in.
 */
#pragma once

class ClickLabel;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QWidget;

// The "Principal" tab: the attendance panels, the grid, the totals and the
// status line.
struct PrincipalTab {
    // Builds every widget below on the given tab and fills the pointers.
    explicit PrincipalTab(QWidget *tab);

    // Set to the tab passed to the constructor.
    QWidget *TabPrincipal = nullptr;
    QCheckBox *CBoxAtivaRestaurar = nullptr;
    QLineEdit *EdtObs = nullptr;
    ClickLabel *PnlAcionamento = nullptr;
    ClickLabel *LblAvisoPnlAcionamento = nullptr;
    ClickLabel *PnlAguardando = nullptr;
    ClickLabel *Label31 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QLabel *LblValorTotal = nullptr;
    QLabel *LblTotalItens = nullptr;
    QLabel *LblPesoTotal = nullptr;
    QLineEdit *EdtValorPago = nullptr;
    QFrame *ShapeTroco = nullptr;
    QLabel *LblTroco = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QLabel *ImgVerde = nullptr;
    QLabel *ImgLaranja = nullptr;
    QLabel *StatusBar1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
};
