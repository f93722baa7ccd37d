#include "platform/print/cups/connection.h"

#include <QtGlobal>

namespace {

constexpr int DefaultTimeoutMs = 20000;
// How often a wait looks at the deadline and the cancel flag.
constexpr double PollSeconds = 0.1;
// The connection itself cannot be cancelled: keep its attempt short, so that a scheduler host
// that has gone from the network does not hold a cancel or the end of a job's following.
constexpr qint64 ConnectMs = 5000;

std::atomic<int> setTimeoutMs{0};
// The print deadline in milliseconds of the steady clock QDeadlineTimer uses; 0 when no print
// is under way.
std::atomic<qint64> printDeadlineMs{0};

} // namespace

int CupsTimeoutMs()
{
    if (const int set = setTimeoutMs.load(); set > 0)
        return set;
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("EMBLARO_CUPS_TIMEOUT_MS", &ok);
    return ok && fromEnvironment > 0 ? fromEnvironment : DefaultTimeoutMs;
}

void SetCupsTimeoutMs(int milliseconds)
{
    setTimeoutMs.store(qMax(0, milliseconds));
}

CupsPrintDeadline::CupsPrintDeadline()
{
    qint64 none = 0;
    outer_ =
        printDeadlineMs.compare_exchange_strong(none, QDeadlineTimer(CupsTimeoutMs()).deadline());
}

CupsPrintDeadline::~CupsPrintDeadline()
{
    if (outer_)
        printDeadlineMs.store(0);
}

QDeadlineTimer CupsDeadline()
{
    const qint64 shared = printDeadlineMs.load();
    if (shared == 0)
        return QDeadlineTimer(CupsTimeoutMs());
    QDeadlineTimer deadline;
    deadline.setDeadline(shared);
    return deadline;
}

CupsConnection::CupsConnection(QDeadlineTimer deadline, const std::atomic<bool> *cancel)
    : deadline_(deadline), cancel_(cancel)
{
    const int connectMs = int(qBound(qint64(1), deadline_.remainingTime(), ConnectMs));
    // A server name starting with "/" is the scheduler's local socket; httpConnect2 knows it.
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         connectMs, nullptr);
    if (http_)
        httpSetTimeout(http_, PollSeconds, &CupsConnection::KeepWaiting, this);
}

CupsConnection::~CupsConnection()
{
    if (http_)
        httpClose(http_);
}

bool CupsConnection::Cancelled() const
{
    return cancel_ && cancel_->load();
}

bool CupsConnection::TimedOut() const
{
    return deadline_.hasExpired();
}

int CupsConnection::KeepWaiting(http_t *, void *self)
{
    const auto *connection = static_cast<const CupsConnection *>(self);
    return connection->Cancelled() || connection->TimedOut() ? 0 : 1;
}
