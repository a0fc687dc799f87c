/*
 * Answers the printer and job queries through the Windows spooler. Each call opens the printer by
 * name with the Printer class, which closes the handle when it leaves scope and keeps the error of
 * a failed open. Spooler data is fetched in two calls: the first learns the size needed, the
 * second fills a byte buffer that is then read as PRINTER_INFO_2W or JOB_INFO_1W. Status bits are
 * mapped to the shared PrinterStatus and JobStatus states, with Portuguese labels as the printer
 * reason and the spooler's own text as the job reason.
 */
#include "PrintSystem.h"

#include <QStringList>

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace {

// An open handle on a printer of the spooler.
class Printer {
public:
    // The error is read right after the failed open, before any other call can overwrite the
    // thread's last error.
    explicit Printer(const QString &name)
    {
        std::wstring wide = name.toStdWString();
        if (!OpenPrinterW(wide.data(), &m_handle, nullptr)) {
            m_handle = nullptr;
            m_error = GetLastError();
        }
    }
    ~Printer()
    {
        if (m_handle)
            ClosePrinter(m_handle);
    }
    // Copying is deleted so that each handle is closed exactly once.
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    HANDLE handle() const { return m_handle; }
    DWORD error() const { return m_error; }

private:
    HANDLE m_handle = nullptr;
    DWORD m_error = 0;
};

// Asks the system for an error code's text in a buffer that the system allocates and LocalFree
// releases; when there is no text, the code itself is returned as a decimal number.
QString systemMessage(DWORD code)
{
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message = text ? QString::fromWCharArray(text).trimmed() : QString::number(code);
    LocalFree(text);
    return message;
}

std::vector<BYTE> jobs(HANDLE printer, DWORD &count)
{
    DWORD needed = 0;
    count = 0;
    // This first call only reports the size needed for up to 0xFFFF level-1 entries from the first
    // job on; count is zeroed beforehand so a failed or empty probe yields no jobs.
    EnumJobsW(printer, 0, 0xFFFF, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    // count is reset on failure so callers never walk an unfilled buffer; the vector holds the
    // JOB_INFO_1W array together with the strings it points into, so those strings live as long as
    // the buffer.
    if (needed == 0 || !EnumJobsW(printer, 0, 0xFFFF, 1, buffer.data(), needed, &needed, &count))
        count = 0;
    return buffer;
}

// Each set bit adds one label in a fixed order, joined with ", "; e.g. paused and out of paper
// give "em pausa, sem papel", and no bits give empty.
QString statusText(DWORD status)
{
    QStringList parts;
    if (status & PRINTER_STATUS_PAUSED)
        parts << QStringLiteral("em pausa");
    if (status & PRINTER_STATUS_OFFLINE)
        parts << QStringLiteral("desconectada");
    if (status & PRINTER_STATUS_ERROR)
        parts << QStringLiteral("com erro");
    if (status & PRINTER_STATUS_PAPER_OUT)
        parts << QStringLiteral("sem papel");
    if (status & PRINTER_STATUS_PAPER_JAM)
        parts << QStringLiteral("papel preso");
    if (status & PRINTER_STATUS_DOOR_OPEN)
        parts << QStringLiteral("tampa aberta");
    if (status & PRINTER_STATUS_NOT_AVAILABLE)
        parts << QStringLiteral("indisponível");
    if (status & PRINTER_STATUS_PENDING_DELETION)
        parts << QStringLiteral("sendo removida");
    return parts.join(QStringLiteral(", "));
}

} // namespace

PrinterStatus printerStatus(const QString &name)
{
    PrinterStatus status;
    Printer printer(name);
    if (!printer.handle()) {
        // Only an unknown printer name counts as Missing; any other open error, such as access
        // denied, is Unreachable.
        status.state = printer.error() == ERROR_INVALID_PRINTER_NAME ? PrinterStatus::State::Missing
                                                                     : PrinterStatus::State::Unreachable;
        status.reason = systemMessage(printer.error());
        return status;
    }
    DWORD needed = 0;
    GetPrinterW(printer.handle(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    // When the info cannot be read, the reason holds the system error and the state keeps its
    // default.
    if (needed == 0 || !GetPrinterW(printer.handle(), 2, buffer.data(), needed, &needed)) {
        status.reason = systemMessage(GetLastError());
        return status;
    }
    const DWORD flags = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data())->Status;
    status.reason = statusText(flags);
    // Pending deletion is checked first, so a printer being removed reports NotAccepting even when
    // it is also paused or offline.
    if (flags & PRINTER_STATUS_PENDING_DELETION)
        status.state = PrinterStatus::State::NotAccepting;
    else if (flags
             & (PRINTER_STATUS_PAUSED | PRINTER_STATUS_OFFLINE | PRINTER_STATUS_ERROR | PRINTER_STATUS_PAPER_OUT
                | PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_DOOR_OPEN | PRINTER_STATUS_NOT_AVAILABLE))
        status.state = PrinterStatus::State::Stopped; // the spooler keeps the job until then
    else
        status.state = PrinterStatus::State::Ready;
    return status;
}

// Highest id among all jobs in the spooler queue, or 0 when the printer cannot be opened or has no
// jobs.
int latestJobId(const QString &printer)
{
    Printer p(printer);
    if (!p.handle())
        return 0;
    DWORD count = 0;
    const std::vector<BYTE> buffer = jobs(p.handle(), count);
    // With count 0 the buffer may be empty, but info is then never read.
    const auto *info = reinterpret_cast<const JOB_INFO_1W *>(buffer.data());
    int latest = 0;
    for (DWORD i = 0; i < count; ++i)
        latest = qMax(latest, int(info[i].JobId));
    return latest;
}

// Highest id above after whose document name equals title exactly, or 0 when none does or the
// printer cannot be opened.
int submittedJobId(const QString &printer, const QString &title, int after)
{
    Printer p(printer);
    if (!p.handle())
        return 0;
    DWORD count = 0;
    const std::vector<BYTE> buffer = jobs(p.handle(), count);
    const auto *info = reinterpret_cast<const JOB_INFO_1W *>(buffer.data());
    int found = 0;
    for (DWORD i = 0; i < count; ++i) {
        const int id = int(info[i].JobId);
        if (id > after && id > found && info[i].pDocument && QString::fromWCharArray(info[i].pDocument) == title)
            found = id;
    }
    return found;
}

JobStatus jobStatus(const QString &printer, int jobId)
{
    JobStatus status;
    Printer p(printer);
    if (!p.handle()) {
        status.reason = systemMessage(p.error());
        return status;
    }
    DWORD needed = 0;
    // Size probe as in jobs(): a zero size means the spooler has no such job.
    GetJobW(p.handle(), DWORD(jobId), 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetJobW(p.handle(), DWORD(jobId), 1, buffer.data(), needed, &needed)) {
        // The spooler forgets a job once it has printed.
        status.state = JobStatus::State::Done;
        return status;
    }
    const auto *info = reinterpret_cast<const JOB_INFO_1W *>(buffer.data());
    const DWORD flags = info->Status;
    status.reason = info->pStatus ? QString::fromWCharArray(info->pStatus) : QString();
    // Error, deletion and blocked bits are tested before printed or complete, so a job that has
    // printed and is being deleted reports Failed.
    if (flags & (JOB_STATUS_ERROR | JOB_STATUS_DELETED | JOB_STATUS_DELETING | JOB_STATUS_BLOCKED_DEVQ))
        status.state = JobStatus::State::Failed;
    else if (flags & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE))
        status.state = JobStatus::State::Done;
    else
        status.state = JobStatus::State::Waiting;
    return status;
}

// Reads the calling thread's last system error, so it must be called before any other call
// overwrites it.
QString lastPrintError() { return systemMessage(GetLastError()); }
