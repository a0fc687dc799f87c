/*
 * Queries CUPS, through a CupsLibrary loaded at run time, for a queue's state, the job ids on it
 * and a job's state. Each public function first calls CupsLibrary::get() and, when the library is
 * missing, falls back to its load error or to zero. printerStatus finds the listed queue's URI in
 * the destination list and then sends a Get-Printer-Attributes request, while jobStatus sends
 * Get-Job-Attributes for a job URI on the local scheduler. latestJobId and submittedJobId read the
 * queue's job list, so the newest id taken before a submission can serve as the after bound when
 * looking for the new job. The deleters tie the freeing of CUPS lists and responses to scope.
 */
#include "PrintSystem.h"

#include "CupsLibrary.h"

#include <QStringList>

#include <memory>

namespace {

// Frees a whole destination array from cupsGetDests2, so count must be the number that call
// returned; it is kept next to the library pointer for that reason.
struct DestsDeleter {
    const CupsLibrary *cups;
    int count;
    void operator()(cups_dest_t *d) const { cups->cupsFreeDests(count, d); }
};

// Lets unique_ptr release an IPP response through the loaded library's ippDelete.
struct IppDeleter {
    const CupsLibrary *cups;
    void operator()(ipp_t *ipp) const { cups->ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// IPP status codes above the last successful one are errors, so any last status past
// IPP_STATUS_OK_EVENTS_COMPLETE counts as a failed request; it reflects whichever CUPS call ran
// most recently.
bool requestFailed(const CupsLibrary &cups) { return cups.cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE; }

// Joins every value of one attribute with ", " and drops the keyword "none", so reasons ["none"]
// give an empty text and ["media-empty", "none"] give "media-empty"; an absent attribute also
// gives empty.
QString attributeText(const CupsLibrary &cups, ipp_t *response, const char *name)
{
    ipp_attribute_t *attr = cups.ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (!attr)
        return {};
    QStringList values;
    for (int i = 0; i < cups.ippGetCount(attr); ++i)
        values << QString::fromUtf8(cups.ippGetString(attr, i, nullptr));
    values.removeAll(QStringLiteral("none"));
    return values.join(QStringLiteral(", "));
}

// The printer's own explanation: its message, else its state reasons.
QString printerReason(const CupsLibrary &cups, ipp_t *response)
{
    const QString message = attributeText(cups, response, "printer-state-message");
    const QString reasons = attributeText(cups, response, "printer-state-reasons");
    if (message.isEmpty())
        return reasons;
    // A message "Out of paper" with reasons "media-empty-error" gives "Out of paper
    // (media-empty-error)"; either one alone is returned as it is.
    return reasons.isEmpty() ? message : message + QStringLiteral(" (") + reasons + QLatin1Char(')');
}

// The queue's URI as CUPS lists it; empty with listed false when no
// destination has that listed name.
QString queueUri(const CupsLibrary &cups, const QString &name, bool &listed)
{
    cups_dest_t *raw = nullptr;
    const int count = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, &raw);
    // Bound to scope so the list is freed on every return, including the early returns once the
    // URI is already in a QString.
    const std::unique_ptr<cups_dest_t, DestsDeleter> dests(raw, DestsDeleter{&cups, count});
    listed = false;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &d = raw[i];
        // Instances are listed as "queue/instance", so a name such as "Office/draft" matches only
        // that instance.
        QString listedName = QString::fromUtf8(d.name);
        if (d.instance)
            listedName += QLatin1Char('/') + QString::fromUtf8(d.instance);
        if (listedName != name)
            continue;
        listed = true;
        if (const char *uri = cups.cupsGetOption("printer-uri-supported", d.num_options, d.options))
            return QString::fromUtf8(uri);
        char built[1024];
        cups.httpAssembleURIf(HTTP_URI_CODING_ALL, built, sizeof built, "ipp", nullptr, "localhost", cups.ippPort(),
                              "/printers/%s", d.name);
        return QString::fromUtf8(built);
    }
    return {};
}

// Drops any instance part, so "Office/draft" becomes "Office", since the job queries take the
// queue's name.
QByteArray queueName(const QString &listedName) { return listedName.section(QLatin1Char('/'), 0, 0).toUtf8(); }

} // namespace

// Works in three stages: library, listing, then the printer's attributes; a stage that fails
// returns at once with a state and a reason.
PrinterStatus printerStatus(const QString &name)
{
    PrinterStatus status;
    const CupsLibrary *cups = CupsLibrary::get();
    if (!cups) {
        status.reason = CupsLibrary::loadError();
        return status;
    }
    bool listed = false;
    const QString uri = queueUri(*cups, name, listed);
    // An unlisted name is judged by the error that cupsGetDests2 left: a failed request means the
    // scheduler could not be asked (Unreachable with its text), otherwise the queue does not exist
    // (Missing, no reason).
    if (!listed) {
        status.state = requestFailed(*cups) ? PrinterStatus::State::Unreachable : PrinterStatus::State::Missing;
        status.reason = requestFailed(*cups) ? QString::fromUtf8(cups->cupsLastErrorString()) : QString();
        return status;
    }
    ipp_t *request = cups->ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.toUtf8().constData());
    static const char *const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons",
                                         "printer-is-accepting-jobs"};
    // The count 4 must match the number of entries in wanted.
    cups->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    const Ipp response(cups->cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), IppDeleter{cups});
    // A response can come back while the last status is still an error, so both are checked.
    if (!response || requestFailed(*cups)) {
        status.state = PrinterStatus::State::Unreachable;
        status.reason = QString::fromUtf8(cups->cupsLastErrorString());
        return status;
    }
    status.reason = printerReason(*cups, response.get());
    ipp_attribute_t *accepting = cups->ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t *state = cups->ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    // Not accepting jobs is tested first, so a stopped printer that also refuses jobs reports
    // NotAccepting.
    if (accepting && !cups->ippGetBoolean(accepting, 0))
        status.state = PrinterStatus::State::NotAccepting;
    else if (state && cups->ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        status.state = PrinterStatus::State::Stopped;
    else
        status.state = PrinterStatus::State::Ready;
    return status;
}

// Highest id among the jobs of every user on the queue (myjobs 0), or 0 when the library is
// missing or the queue has no jobs.
int latestJobId(const QString &printer)
{
    const CupsLibrary *cups = CupsLibrary::get();
    if (!cups)
        return 0;
    cups_job_t *jobs = nullptr;
    const int count =
        cups->cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queueName(printer).constData(), 0, CUPS_WHICHJOBS_ALL);
    int latest = 0;
    for (int i = 0; i < count; ++i)
        latest = qMax(latest, jobs[i].id);
    cups->cupsFreeJobs(count, jobs);
    return latest;
}

// Lists only the current user's jobs (myjobs 1) and returns the highest id above after whose title
// equals title exactly, or 0 when none does; e.g. after 41 with same-titled jobs 40, 42 and 43
// gives 43.
int submittedJobId(const QString &printer, const QString &title, int after)
{
    const CupsLibrary *cups = CupsLibrary::get();
    if (!cups)
        return 0;
    cups_job_t *jobs = nullptr;
    const int count =
        cups->cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queueName(printer).constData(), 1, CUPS_WHICHJOBS_ALL);
    int found = 0;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id > after && jobs[i].id > found && jobs[i].title && QString::fromUtf8(jobs[i].title) == title)
            found = jobs[i].id;
    }
    cups->cupsFreeJobs(count, jobs);
    return found;
}

// The printer name is not used, because the job is addressed by its id alone under /jobs on the
// local scheduler.
JobStatus jobStatus(const QString &, int jobId)
{
    JobStatus status;
    const CupsLibrary *cups = CupsLibrary::get();
    if (!cups) {
        status.reason = CupsLibrary::loadError();
        return status;
    }
    ipp_t *request = cups->ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[256];
    cups->httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups->ippPort(),
                           "/jobs/%d", jobId);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    // requesting-user-name takes the user that CUPS reports for this process.
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups->cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-reasons", "job-state-message",
                                         "job-printer-state-message", "job-printer-state-reasons"};
    // The count 5 must match the number of entries in wanted.
    cups->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, wanted);
    const Ipp response(cups->cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), IppDeleter{cups});
    // Without a job-state attribute the job cannot be mapped, so this is handled like a failed
    // request, with only the error text as the reason.
    ipp_attribute_t *state = response ? cups->ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM) : nullptr;
    if (!state || requestFailed(*cups)) {
        status.reason = QString::fromUtf8(cups->cupsLastErrorString());
        return status;
    }
    // The printer's words at the job's end, then the job's own.
    QString reason = attributeText(*cups, response.get(), "job-printer-state-message");
    QStringList details;
    for (const char *name : {"job-state-message", "job-state-reasons"}) {
        const QString part = attributeText(*cups, response.get(), name);
        // A part already contained in the printer's message is skipped, so no text appears twice;
        // e.g. printer message "Paper jam" and job reasons "job-printing" give "Paper jam
        // (job-printing)", and with no printer message the parts are joined with "; ".
        if (!part.isEmpty() && !reason.contains(part))
            details << part;
    }
    if (!details.isEmpty())
        reason = reason.isEmpty()
                     ? details.join(QStringLiteral("; "))
                     : reason + QStringLiteral(" (") + details.join(QStringLiteral("; ")) + QLatin1Char(')');
    status.reason = reason;
    switch (cups->ippGetInteger(state, 0)) {
    case IPP_JSTATE_COMPLETED:
        status.state = JobStatus::State::Done;
        break;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        status.state = JobStatus::State::Failed;
        break;
    // Any other job state, such as pending, held, processing or stopped, stays Waiting.
    default:
        status.state = JobStatus::State::Waiting;
        break;
    }
    return status;
}

// The text of the last CUPS error, or the load error when the library could not be loaded.
QString lastPrintError()
{
    const CupsLibrary *cups = CupsLibrary::get();
    return cups ? QString::fromUtf8(cups->cupsLastErrorString()) : CupsLibrary::loadError();
}
