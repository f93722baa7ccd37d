#pragma once

#include <QDeadlineTimer>
#include <atomic>
#include <cups/cups.h>

// How long one exchange with the scheduler (a submission, one look at a job) may take before
// it is given up: 20 s, or the milliseconds in EMBLARO_CUPS_TIMEOUT_MS, or what was set here
// (0 goes back to those).
int CupsTimeoutMs();
void SetCupsTimeoutMs(int milliseconds);

// One deadline for every exchange of one print: the paper check, the sending and, on the
// command line, the printers and the default asked before them. A scheduler that does not
// answer then costs one wait, not one for each exchange. While one of these lives (on any
// thread), CupsDeadline() is the deadline it set at its making; an inner one changes nothing.
class CupsPrintDeadline
{
public:
    CupsPrintDeadline();
    ~CupsPrintDeadline();
    CupsPrintDeadline(const CupsPrintDeadline &) = delete;
    CupsPrintDeadline &operator=(const CupsPrintDeadline &) = delete;

private:
    bool outer_ = false;
};
// The deadline of the print under way, or CupsTimeoutMs() from now when none is.
QDeadlineTimer CupsDeadline();

// A connection of the calling thread's own to the scheduler CUPS_SERVER names. libcups keeps
// its default connection per thread, so a worker thread must never share the GUI thread's.
// Every wait inside libcups on this connection asks it whether to go on: it stops once the
// deadline has passed or the cancel flag is raised, so a scheduler that accepts the connection
// and then never answers (stopped with SIGSTOP, hung) costs no more than the deadline.
class CupsConnection
{
public:
    CupsConnection(QDeadlineTimer deadline, const std::atomic<bool> *cancel = nullptr);
    ~CupsConnection();
    CupsConnection(const CupsConnection &) = delete;
    CupsConnection &operator=(const CupsConnection &) = delete;

    http_t *Http() const { return http_; } // null when the scheduler could not be reached
    bool Cancelled() const;
    bool TimedOut() const;

private:
    static int KeepWaiting(http_t *, void *self);

    QDeadlineTimer deadline_;
    const std::atomic<bool> *cancel_;
    http_t *http_ = nullptr;
};
