#include "tests/support/cupsscheduler.h"

#include "tests/support/testfiles.h"
#include "tests/support/toolrun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cups/cups.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString SystemServerBin = u"/usr/lib/cups"_s;

bool WriteWithPermissions(const QString &path, const QByteArray &data,
                          QFile::Permissions permissions)
{
    return WriteFile(path, data) && QFile::setPermissions(path, permissions);
}

// cupsd runs its helpers as lp: the spool, cache and state folders must be theirs to write.
bool MakeLpFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const group *lp = getgrnam("lp");
    const QByteArray native = QFile::encodeName(path);
    return lp && chown(native.constData(), 0, lp->gr_gid) == 0 &&
           chmod(native.constData(), 0775) == 0;
}

// A helper the test starts ends with it, even when the test dies before it can stop it.
void TieToTest(QProcess &process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks the process to end, and makes it when it does not within `graceMs`.
void EndProcess(std::unique_ptr<QProcess> &process, int graceMs)
{
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(graceMs)) {
        process->kill();
        process->waitForFinished(2000);
    }
    process.reset();
}

} // namespace

CupsScheduler::CupsScheduler() = default;

CupsScheduler::~CupsScheduler()
{
    Stop();
    PointClientsBack();
}

QString CupsScheduler::SocketPath() const
{
    return dir_.filePath(u"cups.sock"_s);
}

QString CupsScheduler::CaptureFolder() const
{
    return dir_.filePath(u"captured"_s);
}

bool CupsScheduler::WriteConfiguration()
{
    const QString root = dir_.path();
    // The folder is private to root by default; lp must be able to pass through it.
    chmod(QFile::encodeName(root).constData(), 0755);
    for (const QString &sub : {u"conf"_s, u"log"_s, u"bin/backend"_s, u"captured"_s}) {
        if (!QDir().mkpath(dir_.filePath(sub)))
            return false;
    }
    for (const QString &sub : {u"spool"_s, u"spool/tmp"_s, u"cache"_s, u"state"_s}) {
        if (!MakeLpFolder(dir_.filePath(sub)))
            return false;
    }
    // Linking the system's filters and helpers is as good as copying them and much faster.
    for (const QString &sub : {u"filter"_s, u"daemon"_s}) {
        if (!QFile::link(SystemServerBin + u'/' + sub, dir_.filePath(u"bin/"_s + sub)))
            return false;
    }
    const QByteArray conf =
        "LogLevel warn\n"
        "Listen " +
        QFile::encodeName(SocketPath()) +
        "\n"
        "Browsing No\n"
        "WebInterface No\n"
        "DefaultAuthType None\n"
        "JobRetryLimit 0\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
        "</Policy>\n";
    auto at = [&](const char *sub) {
        return QFile::encodeName(dir_.filePath(QString::fromLatin1(sub)));
    };
    const QByteArray files = "SystemGroup root\n"
                             "ServerRoot " +
                             at("conf") + "\nRequestRoot " + at("spool") + "\nTempDir " +
                             at("spool/tmp") + "\nCacheDir " + at("cache") + "\nStateDir " +
                             at("state") + "\nAccessLog " + at("log/access_log") + "\nErrorLog " +
                             at("log/error_log") + "\nPageLog " + at("log/page_log") +
                             "\nServerBin " + at("bin") + "\n";
    // The backend runs as root because only its owner may read or run it (mode 0700). Without
    // arguments it names its device; with them it copies the job (argument 6 or standard
    // input) to the capture folder, under a temporary name first so a reader never sees half.
    const QByteArray backend =
        "#!/bin/sh\n"
        "if [ $# -eq 0 ]; then\n"
        "  echo 'direct capture \"Unknown\" \"Capture\"'\n"
        "  exit 0\n"
        "fi\n"
        "out='" +
        QFile::encodeName(CaptureFolder()) +
        "'\n"
        "if [ -n \"$6\" ]; then cat \"$6\" > \"$out/.job-$1\"; else cat > \"$out/.job-$1\"; fi\n"
        "n=$(printf %06d \"$1\")\n"
        "printf '%s\\n' \"$5\" > \"$out/job-$n.options\"\n"
        "mv \"$out/.job-$1\" \"$out/job-$n.data\"\n"
        "exit 0\n";
    // Reads the job whole, as a printer that jams would, then fails it.
    const QByteArray failing =
        "#!/bin/sh\n"
        "if [ $# -eq 0 ]; then\n"
        "  echo 'direct failing \"Unknown\" \"Failing\"'\n"
        "  exit 0\n"
        "fi\n"
        "if [ -n \"$6\" ]; then cat \"$6\" > /dev/null; else cat > /dev/null; fi\n"
        "exit 1\n";
    // Takes as many seconds as its device URI says (slow:/70), as a long job on a slow
    // printer does, then captures the job.
    const QByteArray slow = "#!/bin/sh\n"
                            "if [ $# -eq 0 ]; then\n"
                            "  echo 'direct slow \"Unknown\" \"Slow\"'\n"
                            "  exit 0\n"
                            "fi\n"
                            "sleep \"${DEVICE_URI#slow:/}\"\n"
                            "exec \"$(dirname \"$0\")/capture\" \"$@\"\n";
    return WriteWithPermissions(dir_.filePath(u"bin/backend/slow"_s), slow,
                                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
           WriteWithPermissions(dir_.filePath(u"bin/backend/failing"_s), failing,
                                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
           WriteWithPermissions(dir_.filePath(u"conf/cupsd.conf"_s), conf,
                                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther) &&
           WriteWithPermissions(dir_.filePath(u"conf/cups-files.conf"_s), files,
                                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther) &&
           WriteWithPermissions(dir_.filePath(u"bin/backend/capture"_s), backend,
                                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool CupsScheduler::Start()
{
    const QString cupsdPath =
        QStandardPaths::findExecutable(u"cupsd"_s, {u"/usr/sbin"_s, u"/sbin"_s});
    if (cupsdPath.isEmpty()) {
        problem_ = u"cupsd is not installed"_s;
        return false;
    }
    if (geteuid() != 0) {
        problem_ = u"a private cupsd needs root here (its backend must run as root)"_s;
        return false;
    }
    if (!dir_.isValid() || !WriteConfiguration()) {
        problem_ = u"could not lay out the scheduler's folders in "_s + dir_.path();
        return false;
    }
    cupsd_ = std::make_unique<QProcess>();
    cupsd_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    TieToTest(*cupsd_);
    cupsd_->start(cupsdPath, {u"-f"_s, u"-c"_s, dir_.filePath(u"conf/cupsd.conf"_s), u"-s"_s,
                              dir_.filePath(u"conf/cups-files.conf"_s)});
    if (!cupsd_->waitForStarted(5000)) {
        problem_ = u"cupsd did not start: "_s + cupsd_->errorString();
        cupsd_.reset();
        return false;
    }
    PointClientsHere();
    // Ready when it answers on its socket.
    const QByteArray socket = QFile::encodeName(SocketPath());
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (cupsd_->state() != QProcess::Running) {
            problem_ = u"cupsd exited at start: "_s + ErrorLog();
            cupsd_.reset();
            return false;
        }
        if (QFileInfo::exists(SocketPath())) {
            http_t *http = httpConnect2(socket.constData(), 0, nullptr, AF_LOCAL,
                                        HTTP_ENCRYPTION_NEVER, 1, 500, nullptr);
            if (http) {
                httpClose(http);
                return true;
            }
        }
        QThread::msleep(20);
    }
    problem_ = u"cupsd did not answer on its socket within 10 s: "_s + ErrorLog();
    Stop();
    return false;
}

bool CupsScheduler::IsRunning() const
{
    return cupsd_ && cupsd_->state() == QProcess::Running;
}

void CupsScheduler::Stop()
{
    EndProcess(ippeve_, 3000);
    EndProcess(bus_, 3000);
    if (!cupsd_)
        return;
    Resume();
    EndProcess(cupsd_, 5000);
    // Forget the connection to the scheduler that is gone; CUPS_SERVER still names its socket,
    // so clients now meet a scheduler that does not answer, as on a machine whose cupsd stopped.
    cupsSetServer(nullptr);
}

void CupsScheduler::PointClientsHere()
{
    if (!redirected_) {
        hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
        savedServer_ = qgetenv("CUPS_SERVER");
        redirected_ = true;
    }
    qputenv("CUPS_SERVER", QFile::encodeName(SocketPath()));
    // libcups keeps the server name it read first (per thread); make it read the variable again.
    cupsSetServer(nullptr);
}

void CupsScheduler::PointClientsBack()
{
    if (!redirected_)
        return;
    if (hadServer_)
        qputenv("CUPS_SERVER", savedServer_);
    else
        qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    redirected_ = false;
}

bool CupsScheduler::Run(const QString &program, const QStringList &arguments)
{
    const ToolRun run = RunTool(program, arguments, 10000);
    if (!run.ok())
        problem_ = program + u' ' + arguments.join(u' ') + u" failed: "_s + run.output;
    return run.ok();
}

bool CupsScheduler::AddCaptureQueue(const QString &name, bool makeDefault)
{
    if (!Run(u"lpadmin"_s, {u"-p"_s, name, u"-E"_s, u"-v"_s, u"capture:/"_s, u"-m"_s, u"raw"_s}))
        return false;
    return !makeDefault || Run(u"lpadmin"_s, {u"-d"_s, name});
}

QStringList CupsScheduler::CapturedJobs() const
{
    const QDir folder(CaptureFolder());
    QStringList paths;
    for (const QString &name : folder.entryList({u"job-*.data"_s}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

QStringList CupsScheduler::WaitForJobs(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QStringList jobs = CapturedJobs();
    while (jobs.size() < count && !deadline.hasExpired()) {
        QThread::msleep(20);
        jobs = CapturedJobs();
    }
    return jobs;
}

bool CupsScheduler::AddDriverQueue(const QString &name, const QString &ppdPath, bool makeDefault)
{
    if (!Run(u"lpadmin"_s, {u"-p"_s, name, u"-E"_s, u"-v"_s, u"capture:/"_s, u"-P"_s, ppdPath}))
        return false;
    return !makeDefault || Run(u"lpadmin"_s, {u"-d"_s, name});
}

QString CupsScheduler::WriteEnvelopePpd(const QString &fileName, bool envelopeSizes,
                                        bool customRange, bool faceSizes)
{
    struct Size
    {
        const char *name;
        const char *text;
        double widthMm, heightMm;
    };
    QList<Size> sizes = {{"A4", "A4", 210, 297}, {"EnvChou3", "Chou3", 120, 235}};
    if (envelopeSizes) {
        sizes += {{"Chou4Page", "Chou4 page", 90, 223},
                  {"Chou3Page", "Chou3 page", 120, 260},
                  {"Kaku4Page", "Kaku4 page", 197, 300},
                  {"Kaku2Page", "Kaku2 page", 240, 370},
                  {"JPostcard", "Japanese Postcard", 100, 148}};
    }
    // As Debian's drivers list the envelopes: by the face, the flap closed.
    if (faceSizes) {
        sizes += {{"EnvChou4", "Japanese Chokei 4", 90, 205},
                  {"EnvKaku4", "Japanese Kaku 4", 197, 267},
                  {"EnvKaku2", "Japanese Kaku 2", 240, 332},
                  {"Postcard", "Postcard", 100, 148}};
    }
    auto points = [](double mm) { return QByteArray::number(mm * 72 / 25.4, 'f', 2); };
    QByteArray ppd = "*PPD-Adobe: \"4.3\"\n"
                     "*FormatVersion: \"4.3\"\n"
                     "*FileVersion: \"1.0\"\n"
                     "*LanguageVersion: English\n"
                     "*LanguageEncoding: ISOLatin1\n"
                     "*PCFileName: \"ENVTEST.PPD\"\n"
                     "*Manufacturer: \"Test\"\n"
                     "*Product: \"(Envelope Test)\"\n"
                     "*ModelName: \"Envelope Test\"\n"
                     "*ShortNickName: \"Envelope Test\"\n"
                     "*NickName: \"Envelope Test\"\n"
                     "*PSVersion: \"(3010.000) 0\"\n"
                     "*LanguageLevel: \"3\"\n"
                     "*ColorDevice: False\n"
                     "*DefaultColorSpace: Gray\n"
                     "*FileSystem: False\n"
                     "*Throughput: \"1\"\n"
                     "*LandscapeOrientation: Plus90\n"
                     "*TTRasterizer: Type42\n"
                     "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
                     "*OpenUI *PageSize/Media Size: PickOne\n"
                     "*OrderDependency: 10 AnySetup *PageSize\n"
                     "*DefaultPageSize: A4\n";
    QByteArray region = "*OpenUI *PageRegion/Media Size: PickOne\n"
                        "*OrderDependency: 10 AnySetup *PageRegion\n"
                        "*DefaultPageRegion: A4\n";
    QByteArray area = "*DefaultImageableArea: A4\n";
    QByteArray dimension = "*DefaultPaperDimension: A4\n";
    for (const Size &size : sizes) {
        const QByteArray w = points(size.widthMm), h = points(size.heightMm);
        const QByteArray option = QByteArray(size.name) + '/' + size.text;
        const QByteArray code = "\"<</PageSize[" + w + ' ' + h + "]>>setpagedevice\"\n";
        ppd += "*PageSize " + option + ": " + code;
        region += "*PageRegion " + option + ": " + code;
        // Margins of 12 pt, as real printers have: a page fitted to the printable area would
        // shrink, so full scale can be told from it.
        area += "*ImageableArea " + QByteArray(size.name) + ": \"12 12 " +
                points(size.widthMm - 12 * 25.4 / 72) + ' ' +
                points(size.heightMm - 12 * 25.4 / 72) + "\"\n";
        dimension += "*PaperDimension " + QByteArray(size.name) + ": \"" + w + ' ' + h + "\"\n";
    }
    ppd += "*CloseUI: *PageSize\n" + region + "*CloseUI: *PageRegion\n" + area + dimension;
    if (customRange) {
        ppd += "*VariablePaperSize: True\n"
               "*MaxMediaWidth: \"" +
               points(350) + "\"\n*MaxMediaHeight: \"" + points(520) +
               "\"\n"
               "*HWMargins: 12 12 12 12\n"
               "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox "
               "null>>setpagedevice\"\n"
               "*ParamCustomPageSize Width: 1 points " +
               points(25) + ' ' + points(350) + "\n*ParamCustomPageSize Height: 2 points " +
               points(25) + ' ' + points(520) +
               "\n"
               "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
               "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
               "*ParamCustomPageSize Orientation: 5 int 0 0\n";
    }
    const QString path = dir_.filePath(fileName);
    return WriteWithPermissions(path, ppd, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther)
               ? path
               : QString();
}

QString CupsScheduler::GenericPdfPpd()
{
    const QString path = u"/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"_s;
    return QFileInfo::exists(path) ? path : QString();
}

QString CupsScheduler::PaperTestPpd(bool generic)
{
    return generic ? GenericPdfPpd() : WriteEnvelopePpd(u"envelopes.ppd"_s, true, true);
}

namespace {

sockaddr_in LocalAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int FreeLocalPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address = LocalAddress(0);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool LocalPortListens(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = LocalAddress(port);
    const bool listens =
        connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return listens;
}

QString IppEvePrinterProgram()
{
    return QStandardPaths::findExecutable(u"ippeveprinter"_s, {u"/usr/sbin"_s, u"/usr/bin"_s});
}

QString TrueProgram()
{
    return QStandardPaths::findExecutable(u"true"_s, {u"/usr/bin"_s, u"/bin"_s});
}

QString DbusDaemonProgram()
{
    return QStandardPaths::findExecutable(u"dbus-daemon"_s, {u"/usr/bin"_s, u"/bin"_s});
}

} // namespace

QString CupsScheduler::DriverlessMissing()
{
    if (IppEvePrinterProgram().isEmpty())
        return u"ippeveprinter is not installed (cups-ipp-utils)"_s;
    if (DbusDaemonProgram().isEmpty())
        return u"dbus-daemon is not installed"_s;
    return {};
}

QString CupsScheduler::DriverlessFolder() const
{
    return dir_.filePath(u"driverless"_s);
}

QString CupsScheduler::DriverlessLog() const
{
    QFile log(dir_.filePath(u"driverless.log"_s));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

QString CupsScheduler::DriverlessJobMedia() const
{
    // With -vv ippeveprinter writes each request out, an attribute a line:
    //     operation-id=Create-Job(0005)
    //     ...
    //     media-col (collection) {media-size={x-dimension=12000 y-dimension=23500} ...}
    const QString log = DriverlessLog();
    const qsizetype request = qMax(log.lastIndexOf(u"operation-id=Create-Job"_s),
                                   log.lastIndexOf(u"operation-id=Print-Job"_s));
    if (request < 0)
        return {};
    // Each client is served on a thread of its own: lines of the requests the backend sends
    // meanwhile (Get-Printer-Attributes, Get-Job-Attributes) and their responses may come
    // between the job's lines. None of them holds a "media-col " or "media " line but the job's
    // own, so the first such line after the request is the job's.
    const QStringList lines = log.mid(request).split(u'\n');
    for (const QString &line : lines) {
        const QString attribute = line.trimmed();
        if (attribute.startsWith(u"media-col "_s) || attribute.startsWith(u"media "_s))
            return attribute;
    }
    return {};
}

ipp_t *CupsScheduler::Ask(ipp_t *request, const QString &queue, const char *attribute) const
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    const char *const wanted[] = {"job-id", attribute};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  wanted);
    const QByteArray socket = QFile::encodeName(SocketPath());
    http_t *http = httpConnect2(socket.constData(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1,
                                5000, nullptr);
    if (!http) {
        ippDelete(request);
        return nullptr;
    }
    ipp_t *response = cupsDoRequest(http, request, "/");
    httpClose(http);
    return response;
}

QString CupsScheduler::PrinterAttribute(const QString &queue, const char *attribute) const
{
    ipp_t *response = Ask(ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES), queue, attribute);
    ipp_attribute_t *found = ippFindAttribute(response, attribute, IPP_TAG_ZERO);
    char text[4096] = "";
    if (found)
        ippAttributeString(found, text, sizeof text);
    ippDelete(response);
    return QString::fromUtf8(text);
}

QString CupsScheduler::LastJobAttribute(const QString &queue, const char *attribute) const
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ipp_t *response = Ask(request, queue, attribute);
    // One group of attributes a job, in no promised order: keep the newest job's value.
    int newest = 0, id = 0;
    QString value, jobValue;
    for (ipp_attribute_t *found = ippFirstAttribute(response); found;
         found = ippNextAttribute(response)) {
        const char *name = ippGetName(found);
        if (!name) { // the end of a job's group
            if (id > newest) {
                newest = id;
                value = jobValue;
            }
            id = 0;
            jobValue.clear();
            continue;
        }
        if (qstrcmp(name, "job-id") == 0)
            id = ippGetInteger(found, 0);
        else if (qstrcmp(name, attribute) == 0) {
            char text[1024];
            ippAttributeString(found, text, sizeof text);
            jobValue = QString::fromUtf8(text);
        }
    }
    if (id > newest)
        value = jobValue;
    ippDelete(response);
    return value;
}

// A message bus of the system's kind, listening on a socket in our folder, with nothing to
// start on demand: what ippeveprinter reaches for Avahi through. Returns its address, or empty
// with the reason in Problem().
QString CupsScheduler::StartPrivateBus()
{
    const QString program = DbusDaemonProgram();
    const QString folder = dir_.filePath(u"bus"_s);
    if (!QDir().mkpath(folder))
        return {};
    const QByteArray config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <listen>unix:path=" +
        QFile::encodeName(folder).toPercentEncoding("/") +
        "/socket</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow user=\"*\"/>\n"
        "    <allow own=\"*\"/>\n"
        "    <allow send_destination=\"*\"/>\n"
        "    <allow receive_sender=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";
    const QString configPath = folder + u"/bus.conf"_s;
    if (!WriteWithPermissions(configPath, config, QFile::ReadOwner | QFile::WriteOwner)) {
        problem_ = u"cannot write the private bus's configuration"_s;
        return {};
    }
    bus_ = std::make_unique<QProcess>();
    TieToTest(*bus_);
    // It prints its address once it listens.
    bus_->start(program, {u"--nofork"_s, u"--config-file="_s + configPath, u"--print-address=1"_s});
    QDeadlineTimer ready(5000);
    QByteArray printed;
    while (!printed.contains('\n') && bus_->state() != QProcess::NotRunning &&
           !ready.hasExpired()) {
        bus_->waitForReadyRead(int(qMax<qint64>(1, ready.remainingTime())));
        printed += bus_->readAllStandardOutput();
    }
    const QString address = QString::fromLocal8Bit(printed).trimmed();
    if (!printed.contains('\n') || address.isEmpty()) {
        problem_ = u"the private dbus-daemon did not come up within 5 s: "_s +
                   QString::fromLocal8Bit(bus_->readAllStandardError());
        EndProcess(bus_, 1000);
        return {};
    }
    return address;
}

bool CupsScheduler::AddDriverlessQueue(const QString &name, const QStringList &media,
                                       const QStringList &sources)
{
    const QString missing = DriverlessMissing();
    if (!missing.isEmpty()) {
        problem_ = missing;
        return false;
    }
    const QString program = IppEvePrinterProgram();
    // The ipp backend of the system sends the queue's jobs to it.
    const QString backend = dir_.filePath(u"bin/backend/ipp"_s);
    if (!QFileInfo::exists(backend) && !QFile::link(SystemServerBin + u"/backend/ipp"_s, backend)) {
        problem_ = u"cannot link the ipp backend"_s;
        return false;
    }
    // A free port now: one that the system hands out for a socket that is closed again.
    const int port = FreeLocalPort();
    if (port <= 0) {
        problem_ = u"no free local port"_s;
        return false;
    }
    if (!QDir().mkpath(DriverlessFolder()))
        return false;
    // With an attributes file ippeveprinter takes none of its own options for them (-f is
    // refused): the file says what it prints too. PDF alone, as many office printers take it:
    // the document it keeps is then the page as sent. (Naming PWG raster as well would make
    // CUPS refuse to build the queue's driver without the raster resolutions.) Each size is
    // listed by its dimensions too, as IPP Everywhere printers do: CUPS sends the size so, and
    // ippeveprinter takes only a size it finds there.
    QByteArray sizes;
    for (const QString &keyword : media) {
        const pwg_media_t *pwg = pwgMediaForPWG(keyword.toUtf8().constData());
        if (!pwg) {
            problem_ = u"not a PWG media name: "_s + keyword;
            return false;
        }
        sizes += (sizes.isEmpty() ? "" : ",") + QByteArray("{MEMBER integer x-dimension ") +
                 QByteArray::number(pwg->width) + " MEMBER integer y-dimension " +
                 QByteArray::number(pwg->length) + '}';
    }
    QByteArray attributes = "ATTR keyword media-supported " + media.join(u',').toUtf8() +
                            "\nATTR keyword media-default " + media.value(0).toUtf8() +
                            "\nATTR collection media-size-supported " + sizes +
                            "\nATTR mimeMediaType document-format-supported "
                            "application/pdf\n";
    if (!sources.isEmpty())
        attributes += "ATTR keyword media-source-supported " + sources.join(u',').toUtf8() + "\n";
    const QString attributesPath = dir_.filePath(u"driverless.conf"_s);
    if (!WriteWithPermissions(attributesPath, attributes, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const QString busAddress = StartPrivateBus();
    if (busAddress.isEmpty())
        return false;
    ippeve_ = std::make_unique<QProcess>();
    // Into a file, which nothing has to keep reading: with -vv it writes out each request's
    // attributes, where the media it was asked for is read back. Without a command to print
    // with, it spends 5 to 15 s over each job, as if printing; `true` finishes at once, and -k
    // keeps the document.
    ippeve_->setProcessChannelMode(QProcess::MergedChannels);
    ippeve_->setStandardOutputFile(dir_.filePath(u"driverless.log"_s));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, busAddress);
    ippeve_->setProcessEnvironment(environment);
    TieToTest(*ippeve_);
    ippeve_->start(program,
                   {u"-p"_s, QString::number(port), u"-r"_s, u"off"_s, u"-k"_s, u"-vv"_s, u"-c"_s,
                    TrueProgram(), u"-d"_s, DriverlessFolder(), u"-a"_s, attributesPath, name});
    ippeve_->waitForStarted(5000);
    const QString uri = u"ipp://localhost:%1/ipp/print"_s.arg(port);
    QDeadlineTimer ready(5000);
    for (;;) {
        if (ippeve_->state() != QProcess::Running) {
            ippeve_->waitForFinished(100);
            problem_ = u"ippeveprinter did not start: "_s + DriverlessLog().trimmed();
            ippeve_.reset();
            return false;
        }
        if (LocalPortListens(port))
            break;
        if (ready.hasExpired()) {
            problem_ = u"ippeveprinter does not listen on its port"_s;
            return false;
        }
        QThread::msleep(100);
    }
    if (!Run(u"lpadmin"_s, {u"-p"_s, name, u"-E"_s, u"-v"_s, uri, u"-m"_s, u"everywhere"_s}))
        return false;
    // lpadmin returns before the scheduler has asked the printer and made the queue's driver
    // from its answer; the queue is ready when it offers the printer's sizes. When the driver
    // cannot be made, the queue is left without one, and the error log says why.
    QDeadlineTimer made(10000);
    for (;;) {
        const QStringList offered = PrinterAttribute(name, "media-supported").split(u',');
        if (std::all_of(media.begin(), media.end(),
                        [&](const QString &keyword) { return offered.contains(keyword); }))
            return true;
        if (made.hasExpired() || ErrorLog().contains(name + u": PPD creation failed"_s)) {
            problem_ = u"the scheduler made no driver for the driverless queue: "_s + ErrorLog();
            return false;
        }
        QThread::msleep(50);
    }
}

bool CupsScheduler::AddSlowQueue(const QString &name, int seconds)
{
    return Run(u"lpadmin"_s, {u"-p"_s, name, u"-E"_s, u"-v"_s,
                              u"slow:/"_s + QString::number(seconds), u"-m"_s, u"raw"_s});
}

bool CupsScheduler::AddQueueEndingAs(const QString &name, const QString &ending)
{
    if (ending == u"completed"_s)
        return AddCaptureQueue(name);
    if (ending == u"held"_s)
        return AddCaptureQueue(name) && Disable(name, u"lunch"_s);
    if (ending == u"aborted"_s)
        return AddFailingQueue(name, u"abort-job"_s);
    if (ending == u"cancelled"_s)
        return AddSlowQueue(name, 30);
    problem_ = u"no queue ends as "_s + ending;
    return false;
}

bool CupsScheduler::CancelOncePrinting(const QString &queue, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (LastJobAttribute(queue, "job-state") != u"processing"_s) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return RunTool(u"cancel"_s, {u"-a"_s, queue}, 10000).ok();
}

bool CupsScheduler::AddFailingQueue(const QString &name, const QString &errorPolicy)
{
    return Run(u"lpadmin"_s, {u"-p"_s, name, u"-E"_s, u"-v"_s, u"failing:/"_s, u"-m"_s, u"raw"_s,
                              u"-o"_s, u"printer-error-policy="_s + errorPolicy});
}

bool CupsScheduler::Signal(int signal)
{
    if (!cupsd_ || cupsd_->state() != QProcess::Running)
        return false;
    return kill(pid_t(cupsd_->processId()), signal) == 0;
}

bool CupsScheduler::Pause()
{
    paused_ = Signal(SIGSTOP);
    return paused_;
}

bool CupsScheduler::Resume()
{
    if (!paused_)
        return true;
    paused_ = !Signal(SIGCONT);
    return !paused_;
}

bool CupsScheduler::AddToClass(const QString &queue, const QString &className)
{
    return Run(u"lpadmin"_s, {u"-p"_s, queue, u"-c"_s, className}) &&
           Run(u"cupsenable"_s, {className}) && Run(u"cupsaccept"_s, {className});
}

bool CupsScheduler::Enable(const QString &queue)
{
    return Run(u"cupsenable"_s, {queue});
}

bool CupsScheduler::RejectJobs(const QString &queue, const QString &reason)
{
    return Run(u"cupsreject"_s, {u"-r"_s, reason, queue});
}

bool CupsScheduler::Disable(const QString &queue, const QString &reason)
{
    return Run(u"cupsdisable"_s, {u"-r"_s, reason, queue});
}

bool CupsScheduler::DeleteQueue(const QString &queue)
{
    return Run(u"lpadmin"_s, {u"-x"_s, queue});
}

QString CupsScheduler::CapturedOptions(const QString &jobPath) const
{
    QString path = jobPath;
    path.replace(u".data"_s, u".options"_s);
    QFile options(path);
    return options.open(QIODevice::ReadOnly) ? QString::fromUtf8(options.readAll()).trimmed()
                                             : QString();
}

QString CupsScheduler::ErrorLog() const
{
    QFile log(dir_.filePath(u"log/error_log"_s));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}
