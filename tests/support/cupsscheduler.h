#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cups/ipp.h>
#include <memory>

// A private CUPS scheduler for one test program: its own cupsd with its configuration, spool
// and logs under a temporary folder and one local socket. While it runs, CUPS_SERVER points at
// that socket (and the CUPS library is told to read it again), so the CUPS API, the command-line
// tools and Qt's printer list see this scheduler alone; a scheduler the machine runs is never
// touched. A capture queue copies each job's data into a folder, where the test reads it.
//
//     CupsScheduler cups;
//     if (!cups.Start())
//         QSKIP(qPrintable(cups.Problem()));
//     QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
//
// Every step is bounded in time; a failure leaves the reason in Problem().
class CupsScheduler
{
public:
    CupsScheduler();
    ~CupsScheduler(); // stops the scheduler and puts CUPS_SERVER back

    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // False, with the reason in Problem(), when cupsd is missing, we are not root, or it does
    // not come up within a few seconds: callers QSKIP with that reason.
    bool Start();
    bool IsRunning() const;
    void Stop();
    QString Problem() const { return problem_; }
    QString SocketPath() const;

    // A raw queue whose backend writes job N's data to CaptureFolder()/job-00000N.data and its
    // options beside it.
    bool AddCaptureQueue(const QString &name, bool makeDefault = true);
    // A queue with a driver: the PPD's filters (pdftopdf and on) run before the capture backend,
    // so the folder gets what a printer of that driver would be sent.
    bool AddDriverQueue(const QString &name, const QString &ppdPath, bool makeDefault = false);
    // A PPD of our own whose output is the PDF pdftopdf makes: A4 and the driver's 長形３号
    // (120 × 235 mm), plus the four envelope pages (90 × 223, 120 × 260, 197 × 300 and
    // 240 × 370 mm) when `envelopeSizes`, and a custom size range of 25–350 × 25–520 mm when
    // `customRange`, plus the other three envelopes' faces, as drivers list them (90 × 205,
    // 197 × 267 and 240 × 332 mm), when `faceSizes`; every size with printable margins of
    // 12 pt. Written into the scheduler's folder; returns its path.
    QString WriteEnvelopePpd(const QString &fileName, bool envelopeSizes, bool customRange,
                             bool faceSizes = false);
    // The Generic PDF PPD of cups-filters (no envelope sizes, no custom range), or empty.
    static QString GenericPdfPpd();
    // The Generic PDF PPD, or else our envelope PPD with the sizes and a custom range; empty
    // (callers QSKIP) when the Generic one is asked for and not installed.
    QString PaperTestPpd(bool generic);
    // A driverless queue, as most new printers appear: ippeveprinter (cups-ipp-utils) on a
    // free local port, reporting `media` in its media-supported, keeping each document it
    // gets in DriverlessFolder(), and a queue made from it with "-m everywhere". ippeveprinter
    // will not start without a system bus to reach Avahi through, even with its DNS-SD turned
    // off, though it runs without Avahi on that bus: it gets a bus of its own, a dbus-daemon
    // with its socket in the scheduler's folder, and never the machine's. False, with the
    // reason in Problem(), when a program does not come up or the scheduler makes no driver
    // for the queue. `sources`, when given, are the trays it reports (media-source-supported).
    bool AddDriverlessQueue(const QString &name, const QStringList &media,
                            const QStringList &sources = {});
    // Why a driverless queue cannot be had on this machine (ippeveprinter or dbus-daemon is not
    // installed; callers QSKIP with it), or empty.
    static QString DriverlessMissing();
    QString DriverlessFolder() const;
    // What ippeveprinter has logged so far, its requests' attributes among it.
    QString DriverlessLog() const;
    // The media the driverless printer was last asked for a job, as ippeveprinter logged the
    // request: "media-col (collection) {media-size={x-dimension=12000 ...} ...}" or
    // "media (keyword) ...". Empty when it got no job.
    QString DriverlessJobMedia() const;
    // An attribute of the newest job on `queue` as the scheduler gives it ("completed",
    // "jpn_chou3_120x235mm"); empty when there is none or the scheduler does not answer.
    QString LastJobAttribute(const QString &queue, const char *attribute) const;
    // An attribute of `queue` as the scheduler gives it, its values joined by commas.
    QString PrinterAttribute(const QString &queue, const char *attribute) const;
    // A raw queue whose backend takes `seconds` over each job before it captures it.
    bool AddSlowQueue(const QString &name, int seconds);
    // A queue whose backend fails every job (exit status 1) after reading it. `errorPolicy` is
    // the queue's printer-error-policy ("abort-job", "stop-printer", ...).
    bool AddFailingQueue(const QString &name, const QString &errorPolicy);
    // A queue whose jobs end as `ending` says: "completed" (a capture queue), "held" (a
    // capture queue disabled, its jobs waiting), "aborted" (a failing queue that aborts the
    // job) or "cancelled" (a slow queue, whose job CancelOncePrinting cancels).
    bool AddQueueEndingAs(const QString &name, const QString &ending);
    // Waits until a job of `queue` is being printed, then cancels all its jobs; false when
    // none was printed within `timeoutMs` or the cancel failed. Safe from another thread.
    bool CancelOncePrinting(const QString &queue, int timeoutMs = 20000) const;
    // Stops the scheduler with SIGSTOP so it accepts connections but never answers, and lets it
    // run on again; Stop() also resumes it first.
    bool Pause();
    bool Resume();
    QString CaptureFolder() const;
    // The captured files, oldest first, once at least `count` exist (or after `timeoutMs`).
    QStringList WaitForJobs(int count, int timeoutMs = 10000) const;
    QStringList CapturedJobs() const;
    // The job's options as the backend got them ("media=... orientation-requested=3 ...").
    QString CapturedOptions(const QString &jobPath) const;

    bool RejectJobs(const QString &queue, const QString &reason);
    bool Disable(const QString &queue, const QString &reason);
    bool Enable(const QString &queue);
    // Makes `queue` a member of the class `className` (made when new); a class takes jobs too.
    bool AddToClass(const QString &queue, const QString &className);
    bool DeleteQueue(const QString &queue);

    // The scheduler's error log, for a failing test's message.
    QString ErrorLog() const;

private:
    bool Run(const QString &program, const QStringList &arguments);
    QString StartPrivateBus();
    // Sends `request` about `queue`, asking for `attribute` (and job-id), and returns the
    // answer (null when the scheduler cannot be reached); the caller deletes it.
    ipp_t *Ask(ipp_t *request, const QString &queue, const char *attribute) const;
    bool Signal(int signal);
    bool WriteConfiguration();
    void PointClientsHere();
    void PointClientsBack();

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> cupsd_;
    std::unique_ptr<QProcess> ippeve_;
    std::unique_ptr<QProcess> bus_;
    QString problem_;
    QByteArray savedServer_;
    bool hadServer_ = false;
    bool redirected_ = false;
    bool paused_ = false;
};
