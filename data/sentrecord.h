#pragma once

// The record of cards sent and received: for each person of a book, per year, the cards
// printed for them (送った, with the day, the envelope size and the side), whether one came
// from them (受け取った) and whether they are in mourning (喪中). Qt Core alone.
//
// It is kept apart from the book, which is never written: one file per book in the record
// folder (RecordFolder), written whole through ReplaceRegularFile, so that a kill or a failing
// disk leaves the former record or the new one.
//
// How entries find their history: by who they are, never by their row. An entry's identity is
// its name, normalised (full-width and half-width read alike, spaces dropped, case folded;
// the company and department stand in for a missing name), with its joint names, normalised
// the same way and in any order. Where one book entry and one person of the record share an
// identity, they are the same person whatever their address or row: a re-sorted book, a new
// row or a changed address keep everyone's history. Where several share one (two 山田 太郎 of
// the same family names), the postal code and the address tell them apart, in this order:
// both equal, the postal code equal, the address equal; and when just one of each is left
// after that, those two are paired. Entries that still look alike are not guessed at: they
// start with no history, and the persons they could have been stay in the record untouched, so
// no one is ever given another's cards.

#include "data/addressbook.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <map>
#include <optional>
#include <vector>

// Which side a card was printed on.
enum class CardSide { Addressee, Sender };

struct CardSent
{
    QDate date;
    float envelopeSize = 0; // redo.dat's value of the size
    CardSide side = CardSide::Addressee;

    bool operator==(const CardSent &other) const
    {
        return date == other.date && envelopeSize == other.envelopeSize && side == other.side;
    }
};

struct YearMarks
{
    std::vector<CardSent> sent;
    bool received = false;
    bool mourning = false;

    bool Empty() const { return sent.empty() && !received && !mourning; }
    bool operator==(const YearMarks &other) const
    {
        return sent == other.sent && received == other.received && mourning == other.mourning;
    }
};

// Who an entry is, as the book gives it (the record keeps it so, for listing it).
struct PersonIdentity
{
    QString name; // the name, or company and department when there is none
    QStringList joints;
    QString postalCode;
    QString address;
};

struct PersonRecord
{
    PersonIdentity identity;
    std::map<int, YearMarks> years;

    bool HasMarks() const;
};

PersonIdentity IdentityOf(const AddressRecord &entry);
// What matching compares first: the normalised name and joint names.
QString IdentityKey(const PersonIdentity &identity);
// The tie-breakers, normalised: the postal code's digits, the address without spaces.
QString PostalKey(const PersonIdentity &identity);
QString AddressKey(const PersonIdentity &identity);

// The year a card printed on `day` is for: from October on, the coming year (年賀状 are
// printed in the autumn), otherwise the current one.
int CardYear(const QDate &day);

// For each identity of `entries`, the index of its person in `persons`, or -1 for none; never
// one person for two entries. The rules are those at the top of this file.
std::vector<int> MatchPersons(const std::vector<PersonIdentity> &entries,
                              const std::vector<PersonRecord> &persons);

// The whole record of one book as a file holds it.
struct BookRecord
{
    QString bookPath; // where the book was last opened: a hint for finding the record again
    std::vector<PersonRecord> persons; // those with something recorded
    // The other entries of the book, as IdentityHash: with the persons, what finds the record
    // again when the book has moved, at a few bytes an entry.
    QStringList fingerprint;
};

// A short digest of IdentityKey, for the fingerprint.
QString IdentityHash(const PersonIdentity &identity);

// The persons' digests are written too, ahead of the persons, so that a record is compared
// from its start when a moved book is looked for.
QByteArray SerializeBookRecord(const BookRecord &record);
// False, with a Japanese phrase in problem, for bytes that are no record.
bool ParseBookRecord(const QByteArray &bytes, BookRecord &record, QString &problem);

// Where records are kept: beside redo.dat when it is beside the program, otherwise the user's
// data folder (~/.local/share/Emblaro/), in a folder of their own. Ends in "/".
QString RecordFolder();
void SetRecordFolderForTest(const QString &folder);

// The record of one open book, its entries matched to their persons.
class SentRecord
{
public:
    // Finds the book's record in `folder` (RecordFolder when empty): the one last kept for
    // this path, else one kept for a book no longer where it was whose persons are mostly
    // those of this book (the book has moved). That search reads each record's start, up to
    // its persons, and the whole file only where the start leaves it a candidate. A damaged
    // file is renamed aside and a fresh record started; `notice` tells of it, or of a record
    // that cannot be read at all.
    static SentRecord Open(const QString &bookPath, const std::vector<AddressRecord> &book,
                           const QString &folder = QString());

    // Writes the record: the book's current path, the persons with marks (of the book or no
    // longer in it) and the fingerprint of the others. False, with the reason, when it could not be
    // written; the file on disk is then the former one.
    bool Save(QString &problem);

    // The marks of entry n (from 1) for `year`; empty ones for an entry with none.
    YearMarks MarksOf(std::int32_t n, int year) const;
    void AddSent(std::int32_t n, int year, const CardSent &card);
    void SetReceived(std::int32_t n, int year, bool received);
    void SetMourning(std::int32_t n, int year, bool mourning);

    std::int32_t EntryCount() const { return std::int32_t(personOf_.size()); }
    // The index in Record().persons of entry n's person (1 ≤ n ≤ EntryCount()).
    int PersonOf(std::int32_t n) const { return personOf_[std::size_t(n - 1)]; }
    const BookRecord &Record() const { return record_; }
    QString FilePath() const { return file_; }
    QString Notice() const { return notice_; }

private:
    YearMarks &Marks(std::int32_t n, int year);

    BookRecord record_;
    std::vector<int> personOf_; // per entry, its person (added for entries new to the record)
    QString file_;
    QString notice_;
};

// What a book's own 送受履歴 cell says, year by year: years (2026, 2026年, 令和8年, in full-width
// digits too) each followed by its marks, 送 (送った) for a card sent, 受 (受け取った) for one
// received and 喪 (喪中) for mourning, the years apart by any of , 、 / ; spaces or line ends
// (「2025:送受,2026:送」, 「2026年 送 受 喪」). The book gives no day: a card sent counts as
// printed on 1 January of its year, on its addressee side. A year without marks is left out.
std::map<int, YearMarks> SentHistoryOf(QStringView cell);

// Entries 1…count whose marks for `year` pass `keep`, as numbers in order.
std::vector<std::int32_t> EntriesWhere(const SentRecord &record, int year,
                                       bool (*keep)(const YearMarks &));
// A card went to the person: one printed on its addressee side (the sender side alone is
// the back of an envelope, not a card sent).
bool CardSentTo(const YearMarks &marks);
bool NotSent(const YearMarks &marks);
bool ReceivedNotSent(const YearMarks &marks);
