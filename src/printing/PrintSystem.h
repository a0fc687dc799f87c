#pragma once

#include <QString>

// What the print system says about a printer and a job, so that a report
// that does not come out is never taken for printed.
// Linux: IPP requests to CUPS. Windows: the spooler (winspool).

struct PrinterStatus {
    enum class State {
        Ready,        // accepts jobs and prints them
        Stopped,      // accepts jobs, which wait until it is started again
        NotAccepting, // refuses new jobs
        Missing,      // no printer of that name is listed
        Unreachable,  // the print system did not answer
    };
    State state = State::Unreachable;
    QString reason; // the print system's own words, when it gave any
};

// The printer whose listed name equals name exactly (as Altera_DefaultPrinter matches).
PrinterStatus printerStatus(const QString &name);

struct JobStatus {
    enum class State {
        Done,    // printed
        Failed,  // aborted, cancelled or refused
        Waiting, // still queued or printing
        Unknown, // the print system could not tell
    };
    State state = State::Unknown;
    QString reason;
};

// Highest job number the printer's queue holds (done jobs included); 0 when none.
int latestJobId(const QString &printer);
// The newest job titled title that is numbered above after; 0 when none.
int submittedJobId(const QString &printer, const QString &title, int after);
// One look at a job.
JobStatus jobStatus(const QString &printer, int jobId);
// The print system's last error on this thread (why a submission was refused).
QString lastPrintError();
