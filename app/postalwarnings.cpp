#include "app/postalwarnings.h"

#include "data/addressbook.h"
#include "data/inparts.h"
#include "envelope/abroadlayout.h"
#include "text/postalmessages.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

struct KeptEntry
{
    QString code;
    QString address1;
    QString address2;
    QString name;
    // An address abroad has its own country's code, which Japan's list does not hold.
    bool abroad = false;
};

// The book as read; used while it is the book stored (the same number of entries). Whether an
// entry is abroad is found when the entry is checked, from the entry as read.
std::vector<AddressRecord> kept;
bool noticeTaken = false;

KeptEntry EntryAsRead(std::int32_t n)
{
    const AddressRecord *entry =
        std::size_t(Module1::BookCount()) == kept.size() && n >= 1 && std::size_t(n) <= kept.size()
            ? &kept[std::size_t(n - 1)]
            : Module1::BookEntry(n);
    if (!entry)
        return {};
    return {entry->PostalCode, entry->Address1, entry->Address2, entry->Name,
            Module1::IsAbroad(*entry)};
}

const PostalIndex *Index()
{
    return ThePostalCheck().index.get();
}

} // namespace

void KeepBookForPostalCheck()
{
    // Copied in parts on a few threads: a copy of a large book's every value costs some
    // milliseconds on one.
    const std::vector<AddressRecord> &book = Module1::AddressBook;
    kept.resize(book.size());
    ForEachPart(book.size(), 20000, [&book](std::size_t from, std::size_t to) {
        std::copy(book.begin() + std::ptrdiff_t(from), book.begin() + std::ptrdiff_t(to),
                  kept.begin() + std::ptrdiff_t(from));
    });
}

std::vector<SuspiciousEntry> SuspiciousEntries(const RecordList &records)
{
    std::vector<SuspiciousEntry> found;
    const PostalIndex *index = Index();
    if (!index || !records.Ok())
        return found;
    // A number written twice is one entry, told once.
    std::vector<bool> seen(std::size_t(Module1::BookCount()) + 1);
    for (const RecordRange &range : records.ranges) {
        for (std::int32_t n = range.first; n <= range.last; ++n) {
            if (std::size_t(n) >= seen.size() || seen[std::size_t(n)])
                continue;
            seen[std::size_t(n)] = true;
            const KeptEntry entry = EntryAsRead(n);
            if (entry.abroad)
                continue;
            PostalFinding finding = index->Check(entry.code, entry.address1, entry.address2);
            if (finding.fault != PostalFault::None)
                found.push_back({n, entry.name, std::move(finding)});
        }
    }
    index->GiveBackPages();
    return found;
}

QString PostalStatusText(std::int32_t n)
{
    const PostalIndex *index = Index();
    if (!index)
        return QString();
    const KeptEntry entry = EntryAsRead(n);
    if (entry.abroad)
        return QString();
    return PostalFindingMessage(index->Check(entry.code, entry.address1, entry.address2));
}

QString TakePostalListNotice()
{
    const PostalCheckSource &source = ThePostalCheck();
    if (noticeTaken || source.off)
        return QString();
    noticeTaken = true;
    if (!source.index)
        return PostalListProblemMessage(source.load);
    return PostalListOddLinesMessage(source.load);
}

RecordList WithoutRecords(const RecordList &records, const std::vector<SuspiciousEntry> &left)
{
    std::set<std::int32_t> out;
    for (const SuspiciousEntry &entry : left)
        out.insert(entry.record);
    RecordList kept;
    kept.problem = records.problem;
    for (const RecordRange &range : records.ranges) {
        std::int32_t from = range.first;
        for (auto it = out.lower_bound(range.first); it != out.end() && *it <= range.last; ++it) {
            if (*it > from)
                kept.ranges.push_back({from, *it - 1});
            from = *it + 1;
        }
        if (from <= range.last)
            kept.ranges.push_back({from, range.last});
    }
    return kept;
}

QString SuspiciousEntryLine(const SuspiciousEntry &entry)
{
    return u"番号 %1（%2）: %3"_s.arg(entry.record)
        .arg(entry.name, PostalFindingMessage(entry.finding));
}
