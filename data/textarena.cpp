#include "data/textarena.h"

#include <algorithm>
#include <utility>

namespace {

// A QString over units code units at start, holding one more reference to block's buffer.
QString Slice(QString::DataPointer &block, char16_t *start, qsizetype units)
{
    block.d_ptr()->ref();
    return QString(QString::DataPointer(block.d_ptr(), start, units));
}

} // namespace

TextArena::TextArena(TextArena &&other) noexcept
    : block_(std::move(other.block_)), used_(other.used_),
      prepaid_(std::exchange(other.prepaid_, 0)), nextBlockUnits_(other.nextBlockUnits_)
{}

TextArena &TextArena::operator=(TextArena &&other) noexcept
{
    if (this != &other) {
        GiveBackPrepaid();
        block_ = std::move(other.block_);
        used_ = other.used_;
        prepaid_ = std::exchange(other.prepaid_, 0);
        nextBlockUnits_ = other.nextBlockUnits_;
    }
    return *this;
}

TextArena::~TextArena()
{
    GiveBackPrepaid();
}

void TextArena::Prepay(int slices)
{
    if (prepaid_ >= slices)
        return;
    const int more = slices - prepaid_ + PrepaidReferences;
    block_.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(more);
    prepaid_ += more;
}

void TextArena::GiveBackPrepaid()
{
    // The arena's own reference (block_) stays until after this, so the count stays above 0.
    if (prepaid_ > 0)
        block_.data_ptr().d_ptr()->ref_.fetchAndSubOrdered(prepaid_);
    prepaid_ = 0;
}

char16_t *TextArena::reserve(qsizetype units)
{
    if (block_.isNull() || block_.size() - used_ < units + 1) {
        GiveBackPrepaid();
        const qsizetype size = std::max(units + 1, nextBlockUnits_);
        nextBlockUnits_ = std::min(nextBlockUnits_ * 2, LargestBlockUnits);
        // The old block stays alive for as long as slices of it do.
        block_ = QString(size, Qt::Uninitialized);
        used_ = 0;
    }
    // data_ptr().data() and not data(): the block is shared with its slices, and data() would
    // copy it. The room past used_ belongs to no slice, so writing there changes none.
    return block_.data_ptr().data() + used_;
}

QString TextArena::take(qsizetype units)
{
    if (units == 0)
        return QString();
    Prepay(1);
    --prepaid_;
    QString::DataPointer &block = block_.data_ptr();
    char16_t *start = block.data() + used_;
    start[units] = 0;
    used_ += units + 1;
    // Its reference was counted ahead.
    return QString(QString::DataPointer(block.d_ptr(), start, units));
}

void TextArena::take(const Part *parts, std::size_t count, qsizetype used)
{
    // The references of the slices made below, counted ahead.
    Prepay(int(count));
    QString::DataPointer &block = block_.data_ptr();
    char16_t *const start = block.data() + used_;
    int slices = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Part &part = parts[i];
        if (part.units == 0) {
            *part.target = QString();
            continue;
        }
        start[part.at + part.units] = 0;
        *part.target = QString(QString::DataPointer(block.d_ptr(), start + part.at, part.units));
        ++slices;
    }
    prepaid_ -= slices;
    used_ += used;
}

QString TextArena::Tail(const QString &text, qsizetype from)
{
    if (from >= text.size())
        return QString();
    // The buffer's header is only given one more reference, as copying text would give it; the
    // text itself is not touched.
    QString::DataPointer &d = const_cast<QString &>(text).data_ptr();
    if (!d.d_ptr()) // a literal's static text: nothing to share
        return text.sliced(from);
    return Slice(d, d.data() + from, d.size - from);
}
