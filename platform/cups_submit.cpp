#include "platform/cups_submit.h"

#include "platform/errors.h"

#include <cups/cups.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct DestDeleter
{
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
struct InfoDeleter
{
    void operator()(cups_dinfo_t *info) const { cupsFreeDestInfo(info); }
};
struct Options
{
    int count = 0;
    cups_option_t *list = nullptr;
    Options() = default;
    Options(const Options &) = delete;
    Options &operator=(const Options &) = delete;
    ~Options() { cupsFreeOptions(count, list); }
    void Add(const char *name, const QByteArray &value)
    {
        count = cupsAddOption(name, value.constData(), count, &list);
    }
};

QString Reason()
{
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    return reason.isEmpty() ? u"理由は不明です"_s : reason;
}

[[noreturn]] void Fail(const QString &printer, const QString &reason)
{
    throw RuntimeError(u"プリンター「%1」に印刷できません（%2）。"_s.arg(printer, reason));
}

bool Succeeded(ipp_status_t status)
{
    // "ignored or substituted" and "conflicting" still print the job.
    return status <= IPP_STATUS_OK_CONFLICTING;
}

QByteArray Hundredths(double mm)
{
    return QByteArray::number(mm, 'f', 2);
}

} // namespace

QByteArray CupsMediaName(const QSizeF &uprightMm)
{
    return "custom_emblaro_" + Hundredths(uprightMm.width()) + 'x' +
           Hundredths(uprightMm.height()) + "mm";
}

int SubmitPdfToCups(const QString &printer, QIODevice &pdf, const QSizeF &uprightMm, bool landscape,
                    const QString &title)
{
    const QByteArray name = printer.toUtf8();
    std::unique_ptr<cups_dest_t, DestDeleter> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest)
        throw RuntimeError(u"プリンター「%1」が見つかりません（%2）。"_s.arg(printer, Reason()));
    // The scheduler's own connection: cupsConnectDest would follow the queue's printer-uri to
    // localhost:631, which is not the scheduler when CUPS_SERVER names another (a socket).
    http_t *const http = CUPS_HTTP_DEFAULT;
    std::unique_ptr<cups_dinfo_t, InfoDeleter> info(cupsCopyDestInfo(http, dest.get()));
    if (!info)
        Fail(printer, Reason());

    // What a real printer needs for an envelope. The PDF page is the envelope lying on its side
    // (X along the long side from the envelope's top, Y from its right edge), but envelopes are
    // fed upright: ask for upright media of the envelope's own size, the printer's name for it
    // when it knows one (長形３号 is "jis_chou3" on most drivers), else a custom size. The page is
    // then turned a quarter clockwise onto that media (reverse-landscape), which puts the page's
    // left edge at the envelope's top and its top edge at the envelope's right, as laid out.
    // Nothing may be scaled to a printable area: the layout's millimetres are the envelope's.
    const QSizeF upright = uprightMm;
    cups_size_t size{};
    QByteArray media = CupsMediaName(upright);
    if (cupsGetDestMediaBySize(http, dest.get(), info.get(), int(upright.width() * 100 + 0.5),
                               int(upright.height() * 100 + 0.5), CUPS_MEDIA_FLAGS_DEFAULT,
                               &size) &&
        qAbs(size.width - upright.width() * 100) <= 100 &&
        qAbs(size.length - upright.height() * 100) <= 100)
        media = size.media;
    Options options;
    options.Add(CUPS_MEDIA, media);
    options.Add(CUPS_ORIENTATION, landscape ? "5" : "3");
    options.Add("print-scaling", "none");
    options.Add(CUPS_SIDES, CUPS_SIDES_ONE_SIDED);
    options.Add(CUPS_COPIES, "1");

    const QByteArray jobTitle = title.toUtf8();
    int jobId = 0;
    if (!Succeeded(cupsCreateDestJob(http, dest.get(), info.get(), &jobId, jobTitle.constData(),
                                     options.count, options.list)) ||
        jobId <= 0)
        Fail(printer, Reason());

    // A job whose document did not arrive whole must not print later.
    auto cancelAndFail = [&]() {
        const QString reason = Reason();
        cupsCancelDestJob(http, dest.get(), jobId);
        Fail(printer, reason);
    };
    if (cupsStartDestDocument(http, dest.get(), info.get(), jobId, jobTitle.constData(),
                              CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE)
        cancelAndFail();
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = pdf.read(piece.data(), piece.size());
        if (got < 0) {
            cupsCancelDestJob(http, dest.get(), jobId);
            Fail(printer, u"印刷するデータを読み込めません"_s);
        }
        if (got == 0)
            break;
        if (cupsWriteRequestData(http, piece.constData(), size_t(got)) != HTTP_STATUS_CONTINUE)
            cancelAndFail();
    }
    if (!Succeeded(cupsFinishDestDocument(http, dest.get(), info.get())))
        cancelAndFail();
    return jobId;
}
