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

    struct Fields {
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
    // The dialog's controls, made at the first call: the dialog shows only
    // when an update is offered, so the main window does not wait for them
    // (their fonts and style sheet) to show.
    const Fields &fields();

private:
    void build();

    Fields m_fields;
    bool m_built = false;
};
