/*
 * Looks up a print queue by name over a given connection and sorts failures into a few kinds of
 * trouble. Open fetches the destination first, because its capability info is copied from it, and
 * a failing step leaves its status and trouble in the object. AcceptingJobs reads the options
 * fetched then, without asking the scheduler again.
 */
#include "platform/cups_dest.h"

#include "platform/cups_connection.h"

CupsTrouble CupsTroubleOf(const CupsConnection &connection, ipp_status_t status)
{
    // The connection's own state outranks the status, which after a cancel or timeout could
    // otherwise end up as Refused.
    if (!connection.Http())
        return CupsTrouble::Unreachable;
    if (connection.Cancelled())
        return CupsTrouble::Cancelled;
    if (connection.TimedOut())
        return CupsTrouble::NoAnswer;
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
        return CupsTrouble::PrinterGone;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return CupsTrouble::NotAccepting;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return CupsTrouble::Unreachable;
    default:
        return CupsTrouble::Refused;
    }
}

CupsDestination::CupsDestination() = default;
CupsDestination::~CupsDestination() = default;

// Returns false in every case, so Open can record the trouble and leave in one statement.
bool CupsDestination::Failed(const CupsConnection &connection)
{
    status_ = cupsLastError();
    trouble_ = CupsTroubleOf(connection, status_);
    return false;
}

bool CupsDestination::Open(const CupsConnection &connection, const QString &printer)
{
    if (!connection.Http())
        return Failed(connection);
    const QByteArray name = printer.toUtf8();
    dest_.reset(cupsGetNamedDest(connection.Http(), name.constData(), nullptr));
    if (!dest_) {
        // A scheduler that answered but knows no such queue.
        if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING && !connection.TimedOut() &&
            !connection.Cancelled()) {
            // Set by hand: the last status is a success here, which CupsTroubleOf would turn into
            // Refused.
            status_ = IPP_STATUS_ERROR_NOT_FOUND;
            trouble_ = CupsTrouble::PrinterGone;
            return false;
        }
        return Failed(connection);
    }
    info_.reset(cupsCopyDestInfo(connection.Http(), dest_.get()));
    if (!info_)
        return Failed(connection);
    return true;
}

bool CupsDestination::AcceptingJobs() const
{
    const char *accepting =
        dest_ ? cupsGetOption("printer-is-accepting-jobs", dest_->num_options, dest_->options)
              : nullptr;
    // Only the exact text "false" means no; a missing option or destination counts as accepting.
    return !accepting || qstrcmp(accepting, "false") != 0;
}
