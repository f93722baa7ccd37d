#pragma once

#include "data/postalcodes.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

// Postal codes checked against the post office's list: the code of an entry, as written,
// against the start of its address (都道府県 and 市区町村), and the code an address alone
// points to.

// The code as people write it reduced to what it says: "〒", dashes and spaces taken out,
// full-width digits made ASCII. "〒０６０－０００１" and "060 0001" both give "0600001";
// anything else in it stays, so that "12a4567" is still no code.
QString CleanPostalCode(QStringView code);

// Address text folded for comparing with the list: widths, spaces, kanji numerals to digits
// (北六条西 and 北6条西 are the same), 丁目/番地/番/号 and "の" between numbers to "-",
// ヶ/ケ/ヵ/が and ノ/の each one character.
QString FoldPlaceText(QStringView text);

enum class PostalFault {
    None,
    NotSevenDigits,  // after cleaning, not seven digits
    LeadingZeroLost, // six digits that are a known code with a 0 in front, for this address
    UnknownCode,     // seven digits the list does not have
    OtherPrefecture, // a known code of another 都道府県 than the address's
    OtherCity,       // a known code of the address's 都道府県 (or of none the address names)
                     // but another 市区町村
    NoCode,          // no code, but an address
};

struct PostalFinding
{
    PostalFault fault = PostalFault::None;
    QString code;           // the code as cleaned
    QString codePlace;      // where the code is, as the list writes it (known codes)
    QString suggestion;     // seven digits, or empty
    QString suggestedPlace; // where the suggestion is, as the list writes it
};

// The index is one block of bytes, the image, that the look-ups read where it lies: made from a
// list in memory, or mapped read-only from the image a run before kept in the user's cache
// folder (PostalIndexCacheFile). A look-up reads only the parts of the image it needs, and
// checks every offset it reads there against the image's size.
class PostalIndex
{
public:
    // Made from the list, which it keeps for List().
    explicit PostalIndex(std::shared_ptr<const PostalCodeList> list);
    ~PostalIndex();
    PostalIndex(const PostalIndex &) = delete;
    PostalIndex &operator=(const PostalIndex &) = delete;

    // The entry's code and its two address lines, as the book has them.
    PostalFinding Check(QStringView code, QStringView address1, QStringView address2) const;
    // The one code the address points to, if there is exactly one.
    std::optional<quint32> CodeOfAddress(QStringView address) const;
    // What the list writes for a code: its place, or the part all its places share; a
    // business code's address. Empty for a code the list does not have.
    QString PlaceOfCode(quint32 code) const;

    // After a pass over many entries: the pages of a mapped image that the look-ups brought
    // in are given back (the system keeps them at hand; a later look-up reads them again), so
    // that they do not count in the process's memory while it goes on to other work.
    void GiveBackPages() const;

    // The list the index was made from, when it was kept; null for an index read from a cache.
    const PostalCodeList *List() const { return list_.get(); }
    // The image's bytes, as a cache keeps them.
    QByteArrayView Image() const;

private:
    PostalIndex();
    friend struct PostalIndexAccess;
    struct Data;
    std::shared_ptr<const PostalCodeList> list_;
    std::unique_ptr<Data> d;
};

// How a list's index was had.
enum class PostalIndexOrigin {
    None,      // no index: the check is off, or the list cannot be had
    Cache,     // mapped from the cache, the list's files unread
    Made,      // made from the list, and kept in the cache for the next runs
    MadeAlone, // made from the list; the cache could not be written (a read-only home)
};

// The list of this machine, read and indexed on the first call; null with a message of why
// when it cannot be had. EMBLARO_POSTAL_CHECK=off leaves the codes unchecked and says nothing
// (the tests of everything else print books of invented codes).
struct PostalCheckSource
{
    std::shared_ptr<const PostalIndex> index;
    PostalListLoad load; // its list is given up once the index is made
    bool off = false;
    PostalIndexOrigin origin = PostalIndexOrigin::None;
};
const PostalCheckSource &ThePostalCheck();

// The index of the list in listFolder: the cache's image when it is sound and made from the
// very files the folder holds now (each file's device, inode, size and time of last change: a
// package's update replaces them), otherwise made from the list and written to the cache
// (complete or not at all) for the next run. An empty cacheFolder uses no cache.
PostalCheckSource LoadPostalCheck(const QString &listFolder, const QString &cacheFolder);
// $XDG_CACHE_HOME/emblaro, or ~/.cache/emblaro; empty without a home folder.
QString PostalIndexCacheFolder();
// The image of one list folder's index in a cache folder.
QString PostalIndexCacheFile(const QString &cacheFolder, const QString &listFolder);
