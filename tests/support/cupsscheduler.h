#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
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
    QString CaptureFolder() const;
    // The captured files, oldest first, once at least `count` exist (or after `timeoutMs`).
    QStringList WaitForJobs(int count, int timeoutMs = 10000) const;
    QStringList CapturedJobs() const;
    // The job's options as the backend got them ("media=... orientation-requested=5 ...").
    QString CapturedOptions(const QString &jobPath) const;

    bool RejectJobs(const QString &queue, const QString &reason);
    bool Disable(const QString &queue, const QString &reason);
    bool DeleteQueue(const QString &queue);

    // The scheduler's error log, for a failing test's message.
    QString ErrorLog() const;

private:
    bool Run(const QString &program, const QStringList &arguments);
    bool WriteConfiguration();
    void PointClientsHere();
    void PointClientsBack();

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> cupsd_;
    QString problem_;
    QByteArray savedServer_;
    bool hadServer_ = false;
    bool redirected_ = false;
};
