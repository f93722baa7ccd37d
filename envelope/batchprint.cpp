// A batch of envelopes: one layout routine per side, the one the single print uses, and one
// document for all of them.
#include "envelope/batchprint.h"

#include "data/addressbook.h"
#include "envelope/addressee.h"
#include "envelope/geometry.h"
#include "envelope/sender.h"
#include "platform/files/errors.h"
#include "platform/print/printer.h"
#include "text/normalise.h"

using namespace Qt::Literals::StringLiterals;

namespace Module1 {

namespace {

// Pages laid out between two progress reports of PrintBatch: a page takes about 0.1 ms.
constexpr int PagesPerReport = 50;

} // namespace

QString SideProblem(EnvelopeSide side, const PrintSettings &settings)
{
    if (!EnvelopeBySize(settings.EnvelopeSize))
        return u"封筒の大きさが選ばれていません。封筒ｻｲｽﾞ選択で選んで下さい。"_s;
    if (side == EnvelopeSide::Sender && settings.EnvelopeSize > 1)
        return u"角形の封筒には差出人を印刷できません。差出人は長形４号と長形３号に印刷します。"_s;
    return QString();
}

BatchPrint::BatchPrint(EnvelopeSide side, RecordList records, PrintSettings settings)
    : side_(side), records_(std::move(records)), settings_(std::move(settings))
{
    const QString problem = SideProblem(side_, settings_);
    if (!problem.isEmpty())
        throw RuntimeError(problem);
    if (!records_.Ok())
        throw RuntimeError(records_.problem);
    total_ = records_.Count();
    if (!records_.ranges.empty())
        next_ = records_.ranges.front().first;
}

BatchPrint::~BatchPrint()
{
    Cancel();
}

void BatchPrint::LayOut(std::int32_t n)
{
    // As the preview shows an entry: normalised in the book itself.
    NormaliseRecord(n);
    const AddressRecord *entry = BookEntry(n);
    if (!entry)
        throw RuntimeError(u"番号 %1 の宛先はありません。"_s.arg(n));
    if (open_)
        Printer.NewPage();
    open_ = true;
    if (side_ == EnvelopeSide::Addressee)
        LayOutFront(*entry, settings_);
    else
        LayOutSender(*entry, settings_);
}

bool BatchPrint::Step(int pages)
{
    try {
        for (int k = 0; k < pages && done_ < total_; ++k) {
            const RecordRange &range = records_.ranges[range_];
            LayOut(next_);
            ++done_;
            if (next_ < range.last) {
                ++next_;
            } else if (++range_ < records_.ranges.size()) {
                next_ = records_.ranges[range_].first;
            }
        }
    } catch (...) {
        Cancel();
        throw;
    }
    return done_ >= total_;
}

QString BatchPrint::Finish()
{
    if (!open_)
        return QString();
    open_ = false;
    // EndDoc discards the document itself when it fails.
    Printer.EndDoc();
    return Printer.LastDocument();
}

void BatchPrint::Cancel()
{
    if (open_)
        Printer.KillDoc();
    open_ = false;
}

QString PrintBatch(EnvelopeSide side, const RecordList &records, const PrintSettings &settings,
                   const std::function<bool(std::int64_t done, std::int64_t total)> &progress)
{
    BatchPrint batch(side, records, settings);
    while (!batch.Step(PagesPerReport)) {
        if (progress && !progress(batch.Done(), batch.Total()))
            return QString();
    }
    if (progress && !progress(batch.Done(), batch.Total()))
        return QString();
    return batch.Finish();
}

} // namespace Module1
