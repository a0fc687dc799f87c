#pragma once

class QTabWidget;
class QWidget;

// The window's page control and its four pages.
struct MainTabs {
    explicit MainTabs(QWidget *window);

    void setTabVisible(QWidget *page, bool visible);

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabPrincipal = nullptr;
    QWidget *TabAtendimentos = nullptr;
    QWidget *TabParametros = nullptr;
    QWidget *TabSheet1 = nullptr;
};
