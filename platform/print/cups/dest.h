#pragma once

#include "platform/print/cups/messages.h"

#include <QString>
#include <cups/cups.h>
#include <memory>

class CupsConnection;

// Which trouble a failed call on `connection` was: no connection at all, cancelled, out of
// time, or what the scheduler's IPP status says. Without a status, nothing came back at all.
CupsTrouble CupsTroubleOf(const CupsConnection &connection,
                          ipp_status_t status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);

// One destination and its information, asked on a connection of the caller's thread.
class CupsDestination
{
public:
    CupsDestination();
    ~CupsDestination();
    CupsDestination(const CupsDestination &) = delete;
    CupsDestination &operator=(const CupsDestination &) = delete;

    // False, with Trouble() and Status() set, when the destination cannot be had.
    bool Open(const CupsConnection &connection, const QString &printer);
    cups_dest_t *Dest() const { return dest_.get(); }
    cups_dinfo_t *Info() const { return info_.get(); }
    // The scheduler's printer-is-accepting-jobs of the queue.
    bool AcceptingJobs() const;
    CupsTrouble Trouble() const { return trouble_; }
    ipp_status_t Status() const { return status_; }

private:
    struct DestDeleter
    {
        void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
    };
    struct InfoDeleter
    {
        void operator()(cups_dinfo_t *info) const { cupsFreeDestInfo(info); }
    };
    bool Failed(const CupsConnection &connection);

    std::unique_ptr<cups_dest_t, DestDeleter> dest_;
    std::unique_ptr<cups_dinfo_t, InfoDeleter> info_;
    CupsTrouble trouble_ = CupsTrouble::Unreachable;
    ipp_status_t status_ = IPP_STATUS_OK;
};
