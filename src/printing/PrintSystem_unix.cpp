#include "PrintSystem.h"

#include <cups/cups.h>

#include <QStringList>

#include <memory>

namespace {

struct DestsDeleter {
    int count;
    void operator()(cups_dest_t *d) const { cupsFreeDests(count, d); }
};

struct IppDeleter {
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

bool requestFailed() { return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE; }

QString attributeText(ipp_t *response, const char *name)
{
    ipp_attribute_t *attr = ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (!attr)
        return {};
    QStringList values;
    for (int i = 0; i < ippGetCount(attr); ++i)
        values << QString::fromUtf8(ippGetString(attr, i, nullptr));
    values.removeAll(QStringLiteral("none"));
    return values.join(QStringLiteral(", "));
}

// The printer's own explanation: its message, else its state reasons.
QString printerReason(ipp_t *response)
{
    const QString message = attributeText(response, "printer-state-message");
    const QString reasons = attributeText(response, "printer-state-reasons");
    if (message.isEmpty())
        return reasons;
    return reasons.isEmpty() ? message : message + QStringLiteral(" (") + reasons + QLatin1Char(')');
}

// The queue's URI as CUPS lists it; empty with listed false when no
// destination has that listed name.
QString queueUri(const QString &name, bool &listed)
{
    cups_dest_t *raw = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &raw);
    const std::unique_ptr<cups_dest_t, DestsDeleter> dests(raw, DestsDeleter{count});
    listed = false;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &d = raw[i];
        QString listedName = QString::fromUtf8(d.name);
        if (d.instance)
            listedName += QLatin1Char('/') + QString::fromUtf8(d.instance);
        if (listedName != name)
            continue;
        listed = true;
        if (const char *uri = cupsGetOption("printer-uri-supported", d.num_options, d.options))
            return QString::fromUtf8(uri);
        char built[1024];
        httpAssembleURIf(HTTP_URI_CODING_ALL, built, sizeof built, "ipp", nullptr, "localhost", ippPort(),
                         "/printers/%s", d.name);
        return QString::fromUtf8(built);
    }
    return {};
}

QByteArray queueName(const QString &listedName) { return listedName.section(QLatin1Char('/'), 0, 0).toUtf8(); }

} // namespace

PrinterStatus printerStatus(const QString &name)
{
    PrinterStatus status;
    bool listed = false;
    const QString uri = queueUri(name, listed);
    if (!listed) {
        status.state = requestFailed() ? PrinterStatus::State::Unreachable : PrinterStatus::State::Missing;
        status.reason = requestFailed() ? QString::fromUtf8(cupsLastErrorString()) : QString();
        return status;
    }
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.toUtf8().constData());
    static const char *const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons",
                                         "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    const Ipp response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (!response || requestFailed()) {
        status.state = PrinterStatus::State::Unreachable;
        status.reason = QString::fromUtf8(cupsLastErrorString());
        return status;
    }
    status.reason = printerReason(response.get());
    ipp_attribute_t *accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t *state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    if (accepting && !ippGetBoolean(accepting, 0))
        status.state = PrinterStatus::State::NotAccepting;
    else if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        status.state = PrinterStatus::State::Stopped;
    else
        status.state = PrinterStatus::State::Ready;
    return status;
}

int latestJobId(const QString &printer)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queueName(printer).constData(), 0, CUPS_WHICHJOBS_ALL);
    int latest = 0;
    for (int i = 0; i < count; ++i)
        latest = qMax(latest, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return latest;
}

int submittedJobId(const QString &printer, const QString &title, int after)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queueName(printer).constData(), 1, CUPS_WHICHJOBS_ALL);
    int found = 0;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id > after && jobs[i].id > found && jobs[i].title && QString::fromUtf8(jobs[i].title) == title)
            found = jobs[i].id;
    }
    cupsFreeJobs(count, jobs);
    return found;
}

JobStatus jobStatus(const QString &, int jobId)
{
    JobStatus status;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[256];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-reasons", "job-state-message",
                                         "job-printer-state-message", "job-printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, wanted);
    const Ipp response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    ipp_attribute_t *state = response ? ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM) : nullptr;
    if (!state || requestFailed()) {
        status.reason = QString::fromUtf8(cupsLastErrorString());
        return status;
    }
    // The printer's words at the job's end, then the job's own.
    QString reason = attributeText(response.get(), "job-printer-state-message");
    QStringList details;
    for (const char *name : {"job-state-message", "job-state-reasons"}) {
        const QString part = attributeText(response.get(), name);
        if (!part.isEmpty() && !reason.contains(part))
            details << part;
    }
    if (!details.isEmpty())
        reason = reason.isEmpty()
                     ? details.join(QStringLiteral("; "))
                     : reason + QStringLiteral(" (") + details.join(QStringLiteral("; ")) + QLatin1Char(')');
    status.reason = reason;
    switch (ippGetInteger(state, 0)) {
    case IPP_JSTATE_COMPLETED:
        status.state = JobStatus::State::Done;
        break;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        status.state = JobStatus::State::Failed;
        break;
    default:
        status.state = JobStatus::State::Waiting;
        break;
    }
    return status;
}

QString lastPrintError() { return QString::fromUtf8(cupsLastErrorString()); }
