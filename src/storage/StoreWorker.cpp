/*
 * Runs posted functions on one dedicated thread; each is queued to a QObject living there, so they
 * run in posting order.
 */
#include "StoreWorker.h"

StoreWorker::StoreWorker()
{
    m_thread.setObjectName(QStringLiteral("store"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

StoreWorker::~StoreWorker()
{
    m_thread.quit();
    m_thread.wait();
}

void StoreWorker::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}
