/*
 * A flat table of pointers to the main window's controls, grouped by the tab or panel they sit on,
 * each starting null until the window builds it. Forward declarations are enough because the table
 * only holds pointers and never touches the controls, so each user includes the headers of the
 * controls it drives. Nothing here deletes a control.
 */
#pragma once

class ClickLabel;
class ExitLineEdit;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

// The named controls of the main window. The window builds them; the
// subsystems drive the ones they own through this table.
struct MainWidgets {
    // top bar
    ClickLabel *PnlDeslogar = nullptr;
    ClickLabel *PnlMinimizar = nullptr;
    ClickLabel *PnlFechar = nullptr;
    QFrame *PnlConfirmaFechamento = nullptr;
    QPushButton *BtnConfirmaSaida = nullptr;
    QPushButton *BtnCancelaSaida = nullptr;

    // tabs
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabPrincipal = nullptr;
    QWidget *TabAtendimentos = nullptr;
    QWidget *TabParametros = nullptr;
    QWidget *TabSheet1 = nullptr;

    // "Principal"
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

    // "Consultas"
    QDateEdit *Dt1 = nullptr;
    QDateEdit *Dt2 = nullptr;

    // "Configurações"
    QPushButton *SpeedButton3 = nullptr;
    QPushButton *SpeedButton4 = nullptr;
    QFrame *Panel1 = nullptr;

    // "Log"
    QPlainTextEdit *MmLog = nullptr;

    // About panel
    QFrame *PnlSobre = nullptr;
    QLabel *LblNomeFilial = nullptr;
    QLabel *LblNomeUsuario = nullptr;
    QLabel *LblVersao = nullptr;
    ClickLabel *ImgHelpDesk2 = nullptr;
    QPushButton *BtnZeraSequencias = nullptr;
    QPushButton *BitBtn6 = nullptr;

    // sign-in panel
    QFrame *PnlLogin = nullptr;
    QLabel *ImgLogin = nullptr;
    QLabel *LblStatus = nullptr;
    QLabel *LblVersaoLogim = nullptr;
    // A label of the same name on LoginPanel receives "TERMINAL : " followed by the terminal code
    // when the local profile is found.
    QLabel *PnlTerminal = nullptr;
    ClickLabel *Image1 = nullptr;
    QFrame *Panel2 = nullptr;
    ExitLineEdit *EdtCodUsuario = nullptr;
    QLabel *LblNomeLogin = nullptr;
    QLineEdit *EdtSenha = nullptr;
    ClickLabel *ImgConfirmarAcesso = nullptr;
    ClickLabel *Image5 = nullptr;
};
