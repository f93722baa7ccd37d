#include "data/sentrecord.h"

#include "data/inparts.h"
#include "data/settings.h"
#include "data/tablecolumns.h"
#include "platform/files/safefile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::Literals::StringLiterals;

namespace {

// Far beyond the record of any book (a person takes some hundred bytes a year).
constexpr qint64 MaxRecordBytes = qint64(256) << 20;
constexpr int FormatVersion = 1;
// Books of fewer entries than this are matched on one thread.
constexpr std::size_t EntriesPerThread = 20000;

QString recordFolderForTest;

// A book's texts are slices of large shared blocks (TextArena), and a copy of a slice that
// grows or changes gets room for as much of its block as lies before its end: texts made from
// them start as strings of their own size.
QString Trimmed(QStringView text)
{
    return text.trimmed().toString();
}

// Two trimmed texts with a space between, trimmed.
QString Joined(QStringView first, QStringView second)
{
    first = first.trimmed();
    second = second.trimmed();
    if (first.isEmpty() || second.isEmpty())
        return (first.isEmpty() ? second : first).toString();
    QString joined;
    joined.reserve(first.size() + 1 + second.size());
    joined.append(first).append(u' ').append(second);
    return joined;
}

// Characters that compatibility normalisation and case folding both leave as they are and that
// combine with none of the others: ASCII but capitals and controls, hiragana, katakana with ー
// and ・, the unified ideographs. The ASCII space and the ideographic one are dropped either way.
bool FoldsToItself(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x7e && !(u >= u'A' && u <= u'Z')) || (u >= 0x3041 && u <= 0x3096) ||
           (u >= 0x30a1 && u <= 0x30fc) || (u >= 0x4e00 && u <= 0x9fff);
}

// Full-width and half-width alike, no spaces of any kind, case folded.
QString Normalised(const QString &text)
{
    // Most names and addresses of a book are made of such characters alone: the text is then
    // its own fold, without the cost of normalising it (a book may have half a million).
    if (std::all_of(text.begin(), text.end(),
                    [](QChar c) { return FoldsToItself(c) || c == u' ' || c == u'\u3000'; })) {
        if (!text.contains(u' ') && !text.contains(u'\u3000'))
            return text;
        QString kept;
        kept.reserve(text.size());
        for (const QChar c : text) {
            if (c != u' ' && c != u'\u3000')
                kept.append(c);
        }
        return kept;
    }
    QString folded = QString(text.constData(), text.size())
                         .normalized(QString::NormalizationForm_KC)
                         .toCaseFolded();
    folded.removeIf([](QChar c) { return c.isSpace(); });
    return folded;
}

QString SideName(CardSide side)
{
    return side == CardSide::Sender ? u"sender"_s : u"addressee"_s;
}

} // namespace

bool PersonRecord::HasMarks() const
{
    return std::any_of(years.begin(), years.end(),
                       [](const auto &year) { return !year.second.Empty(); });
}

PersonIdentity IdentityOf(const AddressRecord &entry)
{
    PersonIdentity identity;
    identity.name = Trimmed(entry.Name);
    if (Normalised(identity.name).isEmpty())
        identity.name = Joined(entry.Company, entry.Department);
    for (const JointName &joint : TableFieldsOf(entry).JointNames) {
        const QString name = Joined(joint.Family, joint.Given);
        if (!name.isEmpty())
            identity.joints << name;
    }
    identity.postalCode = Trimmed(entry.PostalCode);
    identity.address = Joined(entry.Address1, entry.Address2);
    return identity;
}

QString IdentityKey(const PersonIdentity &identity)
{
    QStringList joints;
    for (const QString &joint : identity.joints)
        joints << Normalised(joint);
    joints.sort();
    const QString name = Normalised(identity.name);
    const QString joined = joints.join(u'\x1e');
    QString key;
    key.reserve(name.size() + 1 + joined.size());
    key.append(name).append(u'\x1f').append(joined);
    return key;
}

QString PostalKey(const PersonIdentity &identity)
{
    QString digits;
    for (const QChar c : identity.postalCode.normalized(QString::NormalizationForm_KC))
        if (c.isDigit())
            digits += c;
    return digits;
}

QString AddressKey(const PersonIdentity &identity)
{
    QString address = Normalised(identity.address);
    // The dashes of block numbers as people type them.
    for (const char16_t dash : {u'ー', u'‐', u'−', u'—', u'–', u'－'})
        address.replace(QChar(dash), u'-');
    return address;
}

QString IdentityHash(const PersonIdentity &identity)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(IdentityKey(identity).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16));
}

int CardYear(const QDate &day)
{
    return day.month() >= 10 ? day.year() + 1 : day.year();
}

std::vector<int> MatchPersons(const std::vector<PersonIdentity> &entries,
                              const std::vector<PersonRecord> &persons)
{
    std::vector<int> match(entries.size(), -1);
    struct Side
    {
        std::vector<std::size_t> entries;
        std::vector<std::size_t> persons;
    };
    // Keyed by the persons' identities: an entry whose identity no person has keeps -1, and a
    // book with a short record is not keyed whole.
    if (persons.empty())
        return match;
    std::unordered_map<QString, Side> byKey;
    for (std::size_t j = 0; j < persons.size(); ++j)
        byKey[IdentityKey(persons[j].identity)].persons.push_back(j);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto found = byKey.find(IdentityKey(entries[i]));
        if (found != byKey.end())
            found->second.entries.push_back(i);
    }
    for (auto &keyed : byKey) {
        auto &side = keyed.second;
        if (side.entries.empty())
            continue;
        std::vector<bool> taken(side.persons.size(), false);
        std::vector<std::size_t> left;
        const auto pairBy = [&](auto same) {
            left.clear();
            for (const std::size_t i : side.entries) {
                if (match[i] >= 0)
                    continue;
                for (std::size_t k = 0; k < side.persons.size(); ++k) {
                    if (!taken[k] && same(entries[i], persons[side.persons[k]].identity)) {
                        taken[k] = true;
                        match[i] = int(side.persons[k]);
                        break;
                    }
                }
                if (match[i] < 0)
                    left.push_back(i);
            }
        };
        pairBy([](const PersonIdentity &a, const PersonIdentity &b) {
            return PostalKey(a) == PostalKey(b) && AddressKey(a) == AddressKey(b);
        });
        pairBy([](const PersonIdentity &a, const PersonIdentity &b) {
            return !PostalKey(a).isEmpty() && PostalKey(a) == PostalKey(b);
        });
        pairBy([](const PersonIdentity &a, const PersonIdentity &b) {
            return !AddressKey(a).isEmpty() && AddressKey(a) == AddressKey(b);
        });
        // One entry and one person of this identity left: the same person, moved.
        const auto untaken = std::count(taken.begin(), taken.end(), false);
        if (left.size() == 1 && untaken == 1) {
            const auto k =
                std::size_t(std::find(taken.begin(), taken.end(), false) - taken.begin());
            match[left.front()] = int(side.persons[k]);
        }
    }
    return match;
}

namespace {

// JSON written straight into bytes, as QJsonDocument writes it compact (an object's keys in
// their sorted order), without a document made first: the document of a record of 10,000
// persons added 19 MB to the print's peak memory, and a tenth of its time.
void AppendJsonString(QByteArray &out, QStringView text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uchar(ch) < 0x20) {
                out += "\\u00";
                out += Hex[uchar(ch) >> 4];
                out += Hex[uchar(ch) & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void AppendJsonStrings(QByteArray &out, const QStringList &texts)
{
    out += '[';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            out += ',';
        AppendJsonString(out, texts[i]);
    }
    out += ']';
}

void AppendYears(QByteArray &out, const std::map<int, YearMarks> &years)
{
    // The keys as texts, in the order of the texts ("999" after "2027").
    std::vector<std::pair<QString, const YearMarks *>> kept;
    for (const auto &[year, marks] : years)
        if (!marks.Empty())
            kept.emplace_back(QString::number(year), &marks);
    std::sort(kept.begin(), kept.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    out += '{';
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const YearMarks &marks = *kept[i].second;
        if (i)
            out += ',';
        AppendJsonString(out, kept[i].first);
        out += ":{";
        bool first = true;
        const auto key = [&](const char *name) {
            if (!first)
                out += ',';
            first = false;
            out += '"';
            out += name;
            out += "\":";
        };
        if (marks.mourning) {
            key("mourning");
            out += "true";
        }
        if (marks.received) {
            key("received");
            out += "true";
        }
        if (!marks.sent.empty()) {
            key("sent");
            out += '[';
            for (std::size_t c = 0; c < marks.sent.size(); ++c) {
                const CardSent &card = marks.sent[c];
                if (c)
                    out += ',';
                out += "{\"date\":";
                AppendJsonString(out, card.date.toString(Qt::ISODate));
                out += ",\"side\":";
                AppendJsonString(out, SideName(card.side));
                out += ",\"size\":";
                const double size = double(card.envelopeSize);
                out += qIsFinite(size)
                           ? QByteArray::number(size, 'g', QLocale::FloatingPointShortest)
                           : QByteArray("null");
                out += '}';
            }
            out += ']';
        }
        out += '}';
    }
    out += '}';
}

} // namespace

QByteArray SerializeBookRecord(const BookRecord &record)
{
    QByteArray out;
    out.reserve(qsizetype(256 + record.persons.size() * 180 + record.fingerprint.size() * 20));
    out += "{\"book\":";
    AppendJsonString(out, record.bookPath);
    out += ",\"emblaro-sent-record\":";
    out += QByteArray::number(FormatVersion);
    out += ",\"fingerprint\":";
    AppendJsonStrings(out, record.fingerprint);
    // The persons' digests too, ahead of the persons, so that the search for a moved book
    // compares a record from its first bytes.
    QStringList identities;
    identities.reserve(qsizetype(record.persons.size()));
    for (const PersonRecord &person : record.persons)
        identities << IdentityHash(person.identity);
    out += ",\"identities\":";
    AppendJsonStrings(out, identities);
    out += ",\"persons\":[";
    for (std::size_t i = 0; i < record.persons.size(); ++i) {
        const PersonRecord &person = record.persons[i];
        if (i)
            out += ',';
        out += "{\"address\":";
        AppendJsonString(out, person.identity.address);
        if (!person.identity.joints.isEmpty()) {
            out += ",\"joints\":";
            AppendJsonStrings(out, person.identity.joints);
        }
        out += ",\"name\":";
        AppendJsonString(out, person.identity.name);
        out += ",\"postal\":";
        AppendJsonString(out, person.identity.postalCode);
        if (std::any_of(person.years.begin(), person.years.end(),
                        [](const auto &year) { return !year.second.Empty(); })) {
            out += ",\"years\":";
            AppendYears(out, person.years);
        }
        out += '}';
    }
    out += "]}";
    return out;
}

namespace {

QStringList StringsOf(const QJsonValue &array)
{
    QStringList texts;
    for (const QJsonValue &text : array.toArray())
        texts << text.toString();
    return texts;
}

} // namespace

bool ParseBookRecord(const QByteArray &bytes, BookRecord &record, QString &problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        problem = u"記録の形が壊れています"_s;
        return false;
    }
    const QJsonObject root = document.object();
    if (root.value(u"emblaro-sent-record"_s).toInt() != FormatVersion ||
        !root.value(u"persons"_s).isArray()) {
        problem = u"送受記録のファイルではありません"_s;
        return false;
    }
    BookRecord read;
    read.bookPath = root.value(u"book"_s).toString();
    read.fingerprint = StringsOf(root.value(u"fingerprint"_s));
    for (const QJsonValue &value : root.value(u"persons"_s).toArray()) {
        const QJsonObject item = value.toObject();
        if (!item.value(u"name"_s).isString()) {
            problem = u"名前のない宛先があります"_s;
            return false;
        }
        PersonRecord person;
        person.identity.name = item.value(u"name"_s).toString();
        person.identity.postalCode = item.value(u"postal"_s).toString();
        person.identity.address = item.value(u"address"_s).toString();
        for (const QJsonValue &joint : item.value(u"joints"_s).toArray())
            person.identity.joints << joint.toString();
        const QJsonObject years = item.value(u"years"_s).toObject();
        for (auto year = years.begin(); year != years.end(); ++year) {
            bool isYear = false;
            const int number = year.key().toInt(&isYear);
            if (!isYear || number < 1 || number > 9999) {
                problem = u"年「%1」が読めません"_s.arg(year.key());
                return false;
            }
            const QJsonObject entry = year.value().toObject();
            YearMarks marks;
            marks.received = entry.value(u"received"_s).toBool();
            marks.mourning = entry.value(u"mourning"_s).toBool();
            for (const QJsonValue &sentValue : entry.value(u"sent"_s).toArray()) {
                const QJsonObject sent = sentValue.toObject();
                CardSent card;
                card.date = QDate::fromString(sent.value(u"date"_s).toString(), Qt::ISODate);
                card.envelopeSize = float(sent.value(u"size"_s).toDouble());
                card.side = sent.value(u"side"_s).toString() == u"sender"_s ? CardSide::Sender
                                                                            : CardSide::Addressee;
                if (!card.date.isValid()) {
                    problem = u"送った日が読めません"_s;
                    return false;
                }
                marks.sent.push_back(card);
            }
            person.years[number] = marks;
        }
        read.persons.push_back(std::move(person));
    }
    record = std::move(read);
    return true;
}

QString RecordFolder()
{
    if (!recordFolderForTest.isEmpty())
        return recordFolderForTest;
    const QString settings = Module1::SettingsPath();
    QString base;
    if (QFileInfo(settings).absolutePath() + u'/' == Module1::AppFolder()) {
        base = Module1::AppFolder();
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (base.isEmpty())
            base = QDir::homePath() + u"/.local/share/Emblaro"_s;
        base += u'/';
    }
    return base + u"sentrecords/"_s;
}

void SetRecordFolderForTest(const QString &folder)
{
    recordFolderForTest = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

namespace {

QString RecordFileFor(const QString &folder, const QString &bookPath)
{
    const QByteArray hash =
        QCryptographicHash::hash(bookPath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return folder + QString::fromLatin1(hash) + u".json"_s;
}

// The start of a record file, up to its persons: what the search for a moved book compares,
// so that the records of other books are passed over without reading their persons.
struct RecordStart
{
    enum Kind {
        Unreadable, // no regular file that can be read
        InPlace,    // the record of another book, which is still where it was
        Head,       // the start as the writer puts it, in `head`
        Other,      // no start of that shape (within MaxHeadBytes): only the whole file tells
    };
    Kind kind = Unreadable;
    BookRecord head;            // bookPath and fingerprint
    QStringList identities;     // the persons' digests; with hasIdentities only
    bool hasIdentities = false; // not in records written before the digests were kept
    QByteArray bytes;           // the whole file, when the start read was all of it
};

constexpr qint64 FirstHeadBytes = qint64(4) << 10;
constexpr qint64 MaxHeadBytes = qint64(32) << 20;

// Nothing but the keys the writer puts before the persons, of the kinds it writes them.
bool ReadHead(const QByteArray &start, RecordStart &read)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(start + '}', &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    const auto allStrings = [](const QJsonValue &value) {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(),
                           [](const QJsonValue &item) { return item.isString(); });
    };
    for (auto key = root.begin(); key != root.end(); ++key) {
        const QString name = key.key();
        const QJsonValue value = key.value();
        const bool fits = name == u"book"_s ? value.isString()
                          : name == u"emblaro-sent-record"_s
                              ? value.isDouble() && value.toInt() == FormatVersion
                          : name == u"fingerprint"_s || name == u"identities"_s ? allStrings(value)
                                                                                : false;
        if (!fits)
            return false;
    }
    if (!root.contains(u"book"_s) || !root.contains(u"emblaro-sent-record"_s))
        return false;
    read.head.bookPath = root.value(u"book"_s).toString();
    read.head.fingerprint = StringsOf(root.value(u"fingerprint"_s));
    read.hasIdentities = root.contains(u"identities"_s);
    read.identities = StringsOf(root.value(u"identities"_s));
    return true;
}

// The book's path that a record's first key gives, as the writer puts it; nothing for a
// start of another shape.
std::optional<QString> BookAtStart(const QByteArray &start)
{
    static constexpr QByteArrayView VersionKey = ",\"emblaro-sent-record\":";
    const qsizetype at = start.indexOf(VersionKey);
    if (at < 0)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(start.left(at) + '}', &error);
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError || root.size() != 1 ||
        !root.value(u"book"_s).isString())
        return std::nullopt;
    return root.value(u"book"_s).toString();
}

// Reads a record file's start, a little more each time until its persons begin; of a record
// of another book that is still in place (not `path`), only its first bytes.
RecordStart ReadRecordStart(const QString &file, const QString &path)
{
    static constexpr QByteArrayView PersonsKey = ",\"persons\":[";
    RecordStart read;
    for (qint64 limit = FirstHeadBytes;; limit *= 8) {
        SafeFileRead start = ReadRegularFileStart(file, limit);
        if (start.status != SafeFileRead::Read)
            return read;
        if (limit == FirstHeadBytes) {
            const std::optional<QString> book = BookAtStart(start.bytes);
            if (book && *book != path && QFileInfo::exists(*book)) {
                read.kind = RecordStart::InPlace;
                return read;
            }
        }
        // No text of a record holds this: a quote within a text is written \".
        const qsizetype at = start.bytes.indexOf(PersonsKey);
        const bool whole = start.bytes.size() < limit;
        if (at >= 0 && ReadHead(start.bytes.left(at), read)) {
            read.kind = RecordStart::Head;
            if (whole)
                read.bytes = std::move(start.bytes);
            return read;
        }
        if (at >= 0 || whole || limit >= MaxHeadBytes) {
            read.kind = RecordStart::Other;
            if (whole)
                read.bytes = std::move(start.bytes);
            return read;
        }
    }
}

// The damaged file renamed aside, under a name no file has; the sentence that tells of it.
QString PutAside(const QString &file, const QString &why)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = file + u".damaged-"_s + stamp;
    for (int k = 2; QFileInfo::exists(aside); ++k)
        aside = file + u".damaged-"_s + stamp + u'-' + QString::number(k);
    if (!QDir().rename(file, aside))
        return u"送受記録「%1」が読めません（%2）。新しい記録を始めますが、この記録は別の名前にできませんでした。"_s
            .arg(file, why);
    return u"送受記録「%1」が壊れていたため（%2）、「%3」として残し、新しい記録を始めます。"_s.arg(
        file, why, QFileInfo(aside).fileName());
}

} // namespace

namespace {

// A large book's identities are made on a few threads, each a part of the book.
std::vector<PersonIdentity> IdentitiesOf(const std::vector<AddressRecord> &book)
{
    std::vector<PersonIdentity> identities(book.size());
    ForEachPart(book.size(), EntriesPerThread,
                [&book, &identities](std::size_t from, std::size_t to) {
                    for (std::size_t i = from; i < to; ++i)
                        identities[i] = IdentityOf(book[i]);
                });
    return identities;
}

} // namespace

SentRecord SentRecord::Open(const QString &bookPath, const std::vector<AddressRecord> &book,
                            const QString &folderGiven)
{
    SentRecord opened;
    const QString folder = folderGiven.isEmpty()        ? RecordFolder()
                           : folderGiven.endsWith(u'/') ? folderGiven
                                                        : folderGiven + u'/';
    const QFileInfo bookInfo(bookPath);
    const QString path = bookInfo.canonicalFilePath().isEmpty() ? bookInfo.absoluteFilePath()
                                                                : bookInfo.canonicalFilePath();
    opened.record_.bookPath = path;
    opened.file_ = RecordFileFor(folder, path);

    std::vector<PersonIdentity> identities = IdentitiesOf(book);

    const SafeFileRead own = ReadRegularFile(opened.file_, MaxRecordBytes);
    if (own.status == SafeFileRead::Read) {
        QString problem;
        if (!ParseBookRecord(own.bytes, opened.record_, problem))
            opened.notice_ = PutAside(opened.file_, problem);
    } else if (own.status != SafeFileRead::Missing) {
        opened.notice_ = u"送受記録「%1」が読めません（%2）。"_s.arg(opened.file_, own.reason);
    }
    if (own.status == SafeFileRead::Missing) {
        // The book may have moved: a record kept for a path where no book is any more, whose
        // persons are for the most part this book's.
        // The book's digests are made only when a record of a missing book is there to compare.
        std::unordered_set<QString> keys;
        bool keysMade = false;
        std::size_t bestShared = 0;
        // How many of this book's entries a record of a book no longer where it was shares
        // with it: 0 unless they are most of the smaller of the two, and more than the best so
        // far.
        const auto sharedWith = [&](const QStringList &fingerprint,
                                    const QStringList &digests) -> std::size_t {
            if (!keysMade) {
                for (const PersonIdentity &identity : identities)
                    keys.insert(IdentityHash(identity));
                keysMade = true;
            }
            std::unordered_set<QString> theirs(fingerprint.begin(), fingerprint.end());
            theirs.insert(digests.begin(), digests.end());
            std::size_t shared = 0;
            for (const QString &key : theirs)
                shared += keys.count(key);
            return !theirs.empty() && shared * 2 > std::min(keys.size(), theirs.size()) &&
                           shared > bestShared
                       ? shared
                       : 0;
        };
        const QStringList files = QDir(folder).entryList({u"*.json"_s}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            // Its start decides most records; the whole file is read for those it keeps.
            RecordStart start = ReadRecordStart(folder + name, path);
            if (start.kind == RecordStart::Unreadable || start.kind == RecordStart::InPlace)
                continue;
            if (start.kind == RecordStart::Head && start.head.bookPath != path &&
                (QFileInfo::exists(start.head.bookPath) ||
                 (start.hasIdentities &&
                  sharedWith(start.head.fingerprint, start.identities) == 0)))
                continue;
            QByteArray bytes = std::move(start.bytes);
            if (bytes.isEmpty()) {
                SafeFileRead read = ReadRegularFile(folder + name, MaxRecordBytes);
                if (read.status != SafeFileRead::Read)
                    continue;
                bytes = std::move(read.bytes);
            }
            BookRecord candidate;
            QString problem;
            if (!ParseBookRecord(bytes, candidate, problem))
                continue;
            if (candidate.bookPath == path) {
                // Found before under this path, and kept under its former name since.
                opened.record_ = std::move(candidate);
                opened.file_ = folder + name;
                break;
            }
            if (QFileInfo::exists(candidate.bookPath))
                continue;
            QStringList digests;
            for (const PersonRecord &person : candidate.persons)
                digests << IdentityHash(person.identity);
            if (const std::size_t shared = sharedWith(candidate.fingerprint, digests)) {
                bestShared = shared;
                opened.record_ = std::move(candidate);
                opened.file_ = folder + name;
            }
        }
        opened.record_.bookPath = path;
    }
    const std::vector<int> match = MatchPersons(identities, opened.record_.persons);
    // Each entry's person: the one matched, else a new one at the end, in the book's order.
    // Entries and persons pair one to one, so the parts below fill persons of their own.
    opened.personOf_.resize(book.size());
    std::size_t next = opened.record_.persons.size();
    for (std::size_t i = 0; i < book.size(); ++i)
        opened.personOf_[i] = match[i] >= 0 ? match[i] : int(next++);
    opened.record_.persons.resize(next);
    ForEachPart(book.size(), EntriesPerThread, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            PersonRecord &person = opened.record_.persons[std::size_t(opened.personOf_[i])];
            // The latest address decides the next tie.
            person.identity = std::move(identities[i]);
            // The book's own history is a start: it fills the years the record knows nothing of.
            if (book[i].Table && !book[i].Table->SentHistory.isEmpty()) {
                for (const auto &[year, marks] : SentHistoryOf(book[i].Table->SentHistory))
                    if (YearMarks &held = person.years[year]; held.Empty())
                        held = marks;
            }
        }
    });
    return opened;
}

std::map<int, YearMarks> SentHistoryOf(QStringView cell)
{
    std::map<int, YearMarks> years;
    int year = 0;
    YearMarks marks;
    const auto keep = [&] {
        if (year != 0 && !marks.Empty())
            years[year] = marks;
        marks = YearMarks();
    };
    for (qsizetype at = 0; at < cell.size();) {
        if (const int next = YearAt(cell, at); next != 0) {
            keep();
            year = next;
            continue;
        }
        const QChar c = cell[at++];
        if (c.digitValue() >= 0) {
            // A number that is no year: the marks after it are no year's.
            keep();
            year = 0;
            while (at < cell.size() && cell[at].digitValue() >= 0)
                ++at;
            continue;
        }
        if (year == 0)
            continue;
        if (c == u'送' && marks.sent.empty())
            marks.sent.push_back(CardSent{QDate(year, 1, 1), 0, CardSide::Addressee});
        else if (c == u'受')
            marks.received = true;
        else if (c == u'喪')
            marks.mourning = true;
    }
    keep();
    return years;
}

bool SentRecord::Save(QString &problem)
{
    // The persons with something to remember, whether in the book or no longer; of the other
    // entries only their digests, so that the record is found again when the book moves.
    std::vector<bool> ofBook(record_.persons.size(), false);
    for (const int p : personOf_)
        ofBook[std::size_t(p)] = true;
    BookRecord kept;
    kept.bookPath = record_.bookPath;
    for (std::size_t j = 0; j < record_.persons.size(); ++j) {
        if (record_.persons[j].HasMarks())
            kept.persons.push_back(record_.persons[j]);
        else if (ofBook[j])
            kept.fingerprint << IdentityHash(record_.persons[j].identity);
    }
    const QString folder = QFileInfo(file_).absolutePath();
    if (!QDir().mkpath(folder)) {
        problem = u"送受記録のフォルダー「%1」を作れません。"_s.arg(folder);
        return false;
    }
    const SafeFileReplace replaced = ReplaceRegularFile(file_, SerializeBookRecord(kept));
    if (replaced.ok)
        return true;
    problem =
        replaced.replacedUnsynced
            ? u"送受記録「%1」は新しい記録に置き換えましたが、フォルダーの変更をディスクに書き込めませんでした（%2）。コンピューターが突然止まると、以前の記録に戻ることがあります。"_s
                  .arg(file_, replaced.reason)
            : u"送受記録「%1」を書き込めませんでした（%2）。以前の記録はそのまま残っています。"_s
                  .arg(file_, replaced.reason);
    return false;
}

YearMarks SentRecord::MarksOf(std::int32_t n, int year) const
{
    if (n < 1 || n > EntryCount())
        return {};
    const PersonRecord &person = record_.persons[std::size_t(personOf_[std::size_t(n - 1)])];
    const auto found = person.years.find(year);
    return found == person.years.end() ? YearMarks{} : found->second;
}

YearMarks &SentRecord::Marks(std::int32_t n, int year)
{
    return record_.persons[std::size_t(personOf_[std::size_t(n - 1)])].years[year];
}

void SentRecord::AddSent(std::int32_t n, int year, const CardSent &card)
{
    if (n >= 1 && n <= EntryCount())
        Marks(n, year).sent.push_back(card);
}

void SentRecord::SetReceived(std::int32_t n, int year, bool received)
{
    if (n >= 1 && n <= EntryCount())
        Marks(n, year).received = received;
}

void SentRecord::SetMourning(std::int32_t n, int year, bool mourning)
{
    if (n >= 1 && n <= EntryCount())
        Marks(n, year).mourning = mourning;
}

std::vector<std::int32_t> EntriesWhere(const SentRecord &record, int year,
                                       bool (*keep)(const YearMarks &))
{
    std::vector<std::int32_t> numbers;
    for (std::int32_t n = 1; n <= record.EntryCount(); ++n)
        if (keep(record.MarksOf(n, year)))
            numbers.push_back(n);
    return numbers;
}

bool CardSentTo(const YearMarks &marks)
{
    return std::any_of(marks.sent.begin(), marks.sent.end(),
                       [](const CardSent &card) { return card.side == CardSide::Addressee; });
}

bool NotSent(const YearMarks &marks)
{
    return !CardSentTo(marks);
}

bool ReceivedNotSent(const YearMarks &marks)
{
    return marks.received && !CardSentTo(marks);
}
