/*
 * Creates the window's tab control at a fixed place and adds four empty, named pages in the order
 * Principal, Consultas, Configurações, Log, opening on Principal. Callers hide or show a page by
 * passing the page itself rather than its index.
 */
#include "MainTabs.h"

#include "ui/FormBuilder.h"

#include <QTabWidget>

using namespace FormBuilder;

namespace {

// The page is made without a parent; addTab then makes the tab control its parent.
QWidget *page(const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

MainTabs::MainTabs(QWidget *window)
{
    PageControl1 = make<QTabWidget>(window, "PageControl1", 3, 35, 314, 495);
    TabPrincipal = page("TabPrincipal");
    TabAtendimentos = page("TabAtendimentos");
    TabParametros = page("TabParametros");
    TabSheet1 = page("TabSheet1");
    PageControl1->addTab(TabPrincipal, QStringLiteral("Principal"));
    PageControl1->addTab(TabAtendimentos, QStringLiteral("Consultas"));
    PageControl1->addTab(TabParametros, QStringLiteral("Configurações"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Log"));
    PageControl1->setCurrentWidget(TabPrincipal);
}

void MainTabs::setTabVisible(QWidget *page, bool visible)
{
    PageControl1->setTabVisible(PageControl1->indexOf(page), visible);
}
