#pragma once

class FrmPrincipal;

// The start-up sequence run on the main window's first showing: local
// parameters, store connection, module tables, branch and printer parameters.
class Startup {
public:
    explicit Startup(FrmPrincipal &form);
    void FormShow();

private:
    void localParametersBlock();
    void storeBlock();
    void loadBranch();
    void loadPrinters();
    FrmPrincipal &m_form;
    bool m_localFailed = false;
};
