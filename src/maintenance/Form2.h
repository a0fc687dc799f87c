#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The update dialog "Atualização": the running version beside the new one.
class Form2 : public QDialog {
    Q_OBJECT
public:
    explicit Form2(QWidget *parent = nullptr);

    QLineEdit *EdtArquivo = nullptr;
    QLineEdit *EdtVersaoAtual = nullptr;
    QLineEdit *EdtDataAtual = nullptr;
    QLineEdit *EdtTamanhoAtual = nullptr;
    QLineEdit *EdtNovaVersao = nullptr;
    QLineEdit *EdtNovaData = nullptr;
    QLineEdit *EdtNovoTamanho = nullptr;
    QPlainTextEdit *MemInfo = nullptr;
    QPushButton *BtnAtualizar = nullptr;
    QPushButton *BtnCancelar = nullptr;
};
