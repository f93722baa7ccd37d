#include "data/tablerows.h"
#include "data/utf8text.h"

#include <QByteArray>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <libdeflate.h>
#include <optional>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// More rows than a book may hold entries are not made: the table reader refuses the book then.
constexpr qsizetype MaxRows = qsizetype(1) << 20;
// Columns a row is read to: no book has more.
constexpr qsizetype MaxColumns = 4096;
// Cells a sheet may make in all (a few hundred times what the largest book holds).
constexpr qsizetype MaxCells = qsizetype(1) << 24;

// A zip archive read from memory.
class Archive
{
public:
    explicit Archive(QByteArrayView bytes) : size_(bytes.size())
    {
        zip_error_t error;
        zip_error_init(&error);
        if (zip_source_t *source =
                zip_source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error)) {
            zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
            if (!zip_)
                zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    ~Archive()
    {
        if (zip_)
            zip_discard(zip_);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool opened() const { return zip_ != nullptr; }
    bool has(const QString &name) const
    {
        return zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0;
    }

    enum class Got { Read, Missing, Broken, TooLarge };
    // The entry's bytes, whole.
    Got read(const QString &name, qint64 maxBytes, QByteArray &bytes) const
    {
        const QByteArray path = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(zip_, path.constData(), 0, &stat) != 0)
            return Got::Missing;
        if (!(stat.valid & ZIP_STAT_SIZE))
            return Got::Broken;
        if (stat.size > zip_uint64_t(maxBytes))
            return Got::TooLarge;
        if (const std::optional<Got> got = inflated(path, stat, bytes))
            return *got;
        zip_file_t *file = zip_fopen(zip_, path.constData(), 0);
        if (!file)
            return Got::Broken;
        bytes.resize(qsizetype(stat.size));
        zip_int64_t total = 0;
        while (total < zip_int64_t(stat.size)) {
            const zip_int64_t got =
                zip_fread(file, bytes.data() + total, zip_uint64_t(zip_int64_t(stat.size) - total));
            if (got <= 0)
                break;
            total += got;
        }
        // The last read checks the entry's CRC: a damaged entry fails it.
        char more;
        const bool whole = total == zip_int64_t(stat.size) && zip_fread(file, &more, 1) == 0;
        zip_fclose(file);
        return whole ? Got::Read : Got::Broken;
    }

private:
    // A deflated entry (as spreadsheets keep their parts) inflated in one call from its
    // compressed bytes, several times faster than libzip's stream; its CRC checked as libzip
    // checks it. nullopt for an entry of another kind, which libzip reads.
    std::optional<Got> inflated(const QByteArray &path, const zip_stat_t &stat,
                                QByteArray &bytes) const
    {
        constexpr zip_uint64_t needed =
            ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        if ((stat.valid & needed) != needed || stat.comp_method != ZIP_CM_DEFLATE ||
            ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) ||
            stat.comp_size > zip_uint64_t(size_))
            return std::nullopt;
        zip_file_t *file = zip_fopen(zip_, path.constData(), ZIP_FL_COMPRESSED);
        if (!file)
            return Got::Broken;
        QByteArray compressed(qsizetype(stat.comp_size), Qt::Uninitialized);
        zip_int64_t total = 0;
        while (total < compressed.size()) {
            const zip_int64_t got =
                zip_fread(file, compressed.data() + total, zip_uint64_t(compressed.size() - total));
            if (got <= 0)
                break;
            total += got;
        }
        zip_fclose(file);
        if (total != compressed.size())
            return Got::Broken;
        bytes.resize(qsizetype(stat.size));
        libdeflate_decompressor *inflater = libdeflate_alloc_decompressor();
        if (!inflater)
            return std::nullopt;
        // The entry is to inflate to exactly the size the directory gives.
        const libdeflate_result result =
            libdeflate_deflate_decompress(inflater, compressed.constData(), compressed.size(),
                                          bytes.data(), std::size_t(bytes.size()), nullptr);
        libdeflate_free_decompressor(inflater);
        if (result != LIBDEFLATE_SUCCESS ||
            libdeflate_crc32(0, bytes.constData(), std::size_t(bytes.size())) != stat.crc)
            return Got::Broken;
        return Got::Read;
    }

    qsizetype size_;
    zip_t *zip_ = nullptr;
};

QString AttributeNamed(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &attribute : attributes)
        if (attribute.name() == name)
            return attribute.value().toString();
    return {};
}

// Whether a name is this one: compared where it stands.
inline bool Is(QByteArrayView name, QByteArrayView wanted)
{
    // The names are a few letters (c, v, t, row): compared here, without a call.
    if (name.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] != wanted[i])
            return false;
    return true;
}

// A number as QByteArrayView::toLongLong reads it (0 and ok false when it is none); the plain
// digits a sheet writes are read where they stand.
qsizetype NumberOf(QByteArrayView text, bool *ok = nullptr)
{
    if (text.isEmpty() || text.size() > 18)
        return text.toLongLong(ok);
    qsizetype number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return text.toLongLong(ok);
        number = number * 10 + (c - '0');
    }
    if (ok)
        *ok = true;
    return number;
}

// Column A is 0.
qsizetype ColumnOf(QByteArrayView reference)
{
    qsizetype column = 0;
    bool letters = false;
    for (const char c : reference) {
        if (c >= 'A' && c <= 'Z') {
            column = column * 26 + (c - 'A' + 1);
            letters = true;
            if (column > MaxColumns)
                return MaxColumns;
        } else {
            break;
        }
    }
    return letters ? column - 1 : -1;
}

// A sheet of more cells than a book can hold is refused before they are all made.
void TooLarge(TableRows &read)
{
    read.clear();
    read.problem = RowsProblem{RowsProblemKind::TooLarge, 0, {}};
}

// The row ended; false (and the sheet refused) when the sheet has grown past the cells a book
// can hold.
bool EndRow(TableRows &read)
{
    read.endRow(true);
    if (read.cellsInAll() > MaxCells) {
        TooLarge(read);
        return false;
    }
    return true;
}

bool XmlFailed(const QXmlStreamReader &xml)
{
    return xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError;
}

std::optional<RowsProblem> Broken()
{
    return RowsProblem{RowsProblemKind::BrokenContainer, 0, {}};
}

std::optional<RowsProblem> ProblemOf(Archive::Got got)
{
    switch (got) {
    case Archive::Got::Read:
        return std::nullopt;
    case Archive::Got::Missing:
        return RowsProblem{RowsProblemKind::NoSheet, 0, {}};
    case Archive::Got::TooLarge:
        return RowsProblem{RowsProblemKind::TooLarge, 0, {}};
    case Archive::Got::Broken:
        break;
    }
    return Broken();
}

// The path of the workbook's first sheet.
QString FirstSheetPath(const Archive &archive, qint64 maxBytes)
{
    QByteArray workbook;
    QByteArray relations;
    if (archive.read(u"xl/workbook.xml"_s, maxBytes, workbook) != Archive::Got::Read ||
        archive.read(u"xl/_rels/workbook.xml.rels"_s, maxBytes, relations) != Archive::Got::Read)
        return u"xl/worksheets/sheet1.xml"_s;
    QString id;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd() && id.isEmpty())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
            id = AttributeNamed(xml.attributes(), u"id");
    QXmlStreamReader rels(relations);
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship" &&
            AttributeNamed(rels.attributes(), u"Id") == id) {
            const QString target = AttributeNamed(rels.attributes(), u"Target");
            return target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
        }
    }
    return u"xl/worksheets/sheet1.xml"_s;
}

// A walk over the elements of the parts of a workbook that hold its cells, which are large: tags
// and the text between them, looked at where they stand. The workbook's other parts, and the
// OpenDocument sheet, are read with QXmlStreamReader; this walk reads these several times faster,
// which a book of many thousand entries needs. It knows what those parts hold: elements,
// attributes in quotes, text with the five entities and character references, CDATA, comments
// and processing instructions (no DTD).
class XmlScan
{
    // What a byte ends in a tag: its name (> / or a space), a run of its attributes (> or a
    // quote). Told by one look into a table.
    enum : std::uint8_t { EndsName = 1, EndsRun = 2 };
    static constexpr std::array<std::uint8_t, 256> ByteClasses = [] {
        std::array<std::uint8_t, 256> classes{};
        for (const char c : {'>', '/', ' ', '\t', '\r', '\n'})
            classes[std::uint8_t(c)] |= EndsName;
        for (const char c : {'>', '"', '\''})
            classes[std::uint8_t(c)] |= EndsRun;
        return classes;
    }();

public:
    enum Kind { Start, End, Empty, Text, Done, Bad };
    explicit XmlScan(QByteArrayView xml) : p_(xml.data()), end_(xml.data() + xml.size()) {}

    Kind next()
    {
        if (p_ >= end_)
            return Done;
        if (*p_ != '<') {
            const char *stop = Find(p_, end_, '<');
            text_ = QByteArrayView(p_, stop - p_);
            p_ = stop;
            return Text;
        }
        const QByteArrayView rest(p_, end_ - p_);
        if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
            if (rest.startsWith("<![CDATA[")) {
                const qsizetype close = rest.indexOf("]]>");
                if (close < 0)
                    return Bad;
                text_ = rest.sliced(9, close - 9);
                cdata_ = true;
                p_ += close + 3;
                return Text;
            }
            const QByteArrayView close = rest.startsWith("<!--") ? "-->"
                                         : rest[1] == '?'        ? "?>"
                                                                 : ">";
            const qsizetype at = rest.indexOf(close);
            if (at < 0)
                return Bad;
            p_ += at + close.size();
            return next();
        }
        const bool closing = rest.size() > 1 && rest[1] == '/';
        const char *q = p_ + (closing ? 2 : 1);
        const char *nameStart = q;
        while (q < end_ && !(ByteClasses[std::uint8_t(*q)] & EndsName))
            ++q;
        name_ = LocalName(nameStart, q);
        const char *attributesStart = q;
        // To the > outside quotes: a quoted value is passed over at once, and may hold a >.
        for (;;) {
            while (q < end_ && !(ByteClasses[std::uint8_t(*q)] & EndsRun))
                ++q;
            if (q >= end_ || *q == '>')
                break;
            const char quote = *q;
            q = Find(q + 1, end_, quote);
            if (q < end_)
                ++q;
        }
        if (q >= end_)
            return Bad;
        const bool empty = q > attributesStart && q[-1] == '/';
        attributes_ = QByteArrayView(attributesStart, q - attributesStart - (empty ? 1 : 0));
        p_ = q + 1;
        cdata_ = false;
        return closing ? End : empty ? Empty : Start;
    }

    QByteArrayView name() const { return name_; }
    QByteArrayView text() const { return text_; }
    bool cdata() const { return cdata_; }
    // The raw value of the attribute of this local name, or an empty view.
    QByteArrayView attribute(QByteArrayView wanted) const
    {
        QByteArrayView value;
        attributes(wanted, value, {}, value);
        return value;
    }
    // The raw values of the attributes of two local names in one walk over the attributes.
    void attributes(QByteArrayView first, QByteArrayView &firstValue, QByteArrayView second,
                    QByteArrayView &secondValue) const
    {
        // The first of each name counts, as a reader of XML that lets one name repeat reads it.
        bool firstFound = false;
        bool secondFound = second.isEmpty();
        const char *q = attributes_.data();
        const char *const end = q + attributes_.size();
        while (q < end && !(firstFound && secondFound)) {
            while (q < end && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'))
                ++q;
            const char *nameStart = q;
            while (q < end && *q != '=' && *q != ' ')
                ++q;
            const QByteArrayView name = LocalName(nameStart, q);
            while (q < end && *q != '"' && *q != '\'')
                ++q;
            if (q >= end)
                break;
            const char quote = *q++;
            const char *valueStart = q;
            q = Find(q, end, quote);
            if (!firstFound && Is(name, first)) {
                firstValue = QByteArrayView(valueStart, q - valueStart);
                firstFound = true;
            } else if (!secondFound && Is(name, second)) {
                secondValue = QByteArrayView(valueStart, q - valueStart);
                secondFound = true;
            }
            ++q;
        }
    }
    // Passes over the element just started, its content and its end.
    void skip()
    {
        for (int depth = 1; depth > 0;) {
            const Kind kind = next();
            if (kind == Done || kind == Bad)
                return;
            depth += kind == Start ? 1 : kind == End ? -1 : 0;
        }
    }

private:
    // A name without its namespace prefix (x:c is c).
    static QByteArrayView LocalName(const char *begin, const char *end)
    {
        for (const char *p = begin; p != end; ++p)
            if (*p == ':')
                return QByteArrayView(p + 1, end - p - 1);
        return QByteArrayView(begin, end - begin);
    }
    static const char *Find(const char *p, const char *end, char c)
    {
        // Most of what is looked past is a few bytes (a name, a number, a short value): looked
        // at here, without a call; a longer run goes to memchr.
        for (const char *const near = p + std::min<std::ptrdiff_t>(end - p, 16); p < near; ++p)
            if (*p == c)
                return p;
        const void *found = std::memchr(p, c, std::size_t(end - p));
        return found ? static_cast<const char *>(found) : end;
    }

    const char *p_;
    const char *end_;
    QByteArrayView name_;
    QByteArrayView attributes_;
    QByteArrayView text_;
    bool cdata_ = false;
};

// Text of a part as XML writes it: UTF-8 with the five entities and character references.
// UTF-8 added at the end of out, decoded in out's own room; what is not well-formed, and text
// that begins with a byte-order mark (which QString::fromUtf8 leaves out), as Qt reads it.
void AppendUtf8(QByteArrayView raw, QString &out)
{
    if (raw.startsWith("\xEF\xBB\xBF")) {
        out += QString::fromUtf8(raw);
        return;
    }
    const qsizetype size = out.size();
    out.resize(size + raw.size());
    qsizetype bad = -1;
    const qsizetype units =
        Utf8ToUtf16Into(raw, reinterpret_cast<char16_t *>(out.data()) + size, bad);
    out.resize(size + units);
    if (bad >= 0) {
        out.resize(size);
        out += QString::fromUtf8(raw);
    }
}

void AppendXmlText(QByteArrayView raw, bool cdata, QString &out)
{
    if (cdata || !raw.contains('&')) {
        AppendUtf8(raw, out);
        return;
    }
    qsizetype at = 0;
    while (at < raw.size()) {
        const qsizetype amp = raw.indexOf('&', at);
        AppendUtf8(raw.sliced(at, (amp < 0 ? raw.size() : amp) - at), out);
        if (amp < 0)
            break;
        const qsizetype semi = raw.indexOf(';', amp);
        if (semi < 0) {
            AppendUtf8(raw.sliced(amp), out);
            break;
        }
        const QByteArrayView entity = raw.sliced(amp + 1, semi - amp - 1);
        if (entity == "amp")
            out += u'&';
        else if (entity == "lt")
            out += u'<';
        else if (entity == "gt")
            out += u'>';
        else if (entity == "quot")
            out += u'"';
        else if (entity == "apos")
            out += u'\'';
        else if (entity.startsWith('#')) {
            bool ok = false;
            const uint code = entity.startsWith("#x") || entity.startsWith("#X")
                                  ? entity.sliced(2).toUInt(&ok, 16)
                                  : entity.sliced(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        }
        at = semi + 1;
    }
}

// The text of the element just started: its <t> elements' text, the phonetic guides (rPh) left
// out, written at text.
void RunsText(XmlScan &xml, QString &text)
{
    text.resize(0);
    int depth = 1;
    int phonetic = 0;
    bool inText = false;
    while (depth > 0) {
        switch (xml.next()) {
        case XmlScan::Start:
            ++depth;
            phonetic += Is(xml.name(), "rPh");
            inText = Is(xml.name(), "t");
            break;
        case XmlScan::End:
            --depth;
            phonetic -= Is(xml.name(), "rPh");
            inText = false;
            break;
        case XmlScan::Text:
            if (inText && phonetic == 0)
                AppendXmlText(xml.text(), xml.cdata(), text);
            break;
        case XmlScan::Empty:
            break;
        case XmlScan::Done:
        case XmlScan::Bad:
            return;
        }
    }
}

TableRows XlsxRows(const Archive &archive, qint64 maxBytes)
{
    TableRows read;
    // The shared strings, their text one after another in one buffer.
    std::vector<char16_t> sharedText;
    std::vector<CellSpan> shared;
    QString runs; // the text of one string or cell, its room kept from one to the next
    QByteArray bytes;
    const Archive::Got strings = archive.read(u"xl/sharedStrings.xml"_s, maxBytes, bytes);
    if (strings != Archive::Got::Read && strings != Archive::Got::Missing) {
        read.problem = ProblemOf(strings);
        return read;
    }
    {
        XmlScan xml(bytes);
        for (XmlScan::Kind kind; (kind = xml.next()) != XmlScan::Done;) {
            if (kind == XmlScan::Bad) {
                read.problem = Broken();
                return read;
            }
            if (!Is(xml.name(), "si") || (kind != XmlScan::Start && kind != XmlScan::Empty))
                continue;
            if (kind == XmlScan::Start)
                RunsText(xml, runs);
            else
                runs.resize(0);
            shared.push_back(CellSpan{qsizetype(sharedText.size()), runs.size()});
            sharedText.insert(sharedText.end(), runs.utf16(), runs.utf16() + runs.size());
        }
    }
    if ((read.problem =
             ProblemOf(archive.read(FirstSheetPath(archive, maxBytes), maxBytes, bytes))))
        return read;
    // A cell takes twenty bytes of the sheet or more (<c r="A1"><v>0</v></c>); its text is
    // seldom more units than the sheet has bytes. Room made at once is only taken as it is
    // written.
    read.reserve(std::min<qsizetype>(bytes.size(), MaxCells), bytes.size() / 20 + 1);
    XmlScan xml(bytes);
    qsizetype rowNumber = 0;
    bool inRow = false;
    QString value; // a cell's own value, its room kept from cell to cell
    for (XmlScan::Kind kind; (kind = xml.next()) != XmlScan::Done;) {
        if (kind == XmlScan::Bad) {
            read.problem = Broken();
            return read;
        }
        if (kind == XmlScan::End && Is(xml.name(), "row")) {
            if (inRow && !EndRow(read))
                return read;
            inRow = false;
            continue;
        }
        if (kind != XmlScan::Start && kind != XmlScan::Empty)
            continue;
        if (Is(xml.name(), "row")) {
            const qsizetype number = NumberOf(xml.attribute("r"));
            rowNumber = number > 0 ? number : rowNumber + 1;
            inRow = kind == XmlScan::Start && qsizetype(read.size()) < MaxRows;
            if (inRow)
                read.beginRow(rowNumber);
            continue;
        }
        if (!inRow || !Is(xml.name(), "c") || kind == XmlScan::Empty)
            continue;
        QByteArrayView type;
        QByteArrayView reference;
        xml.attributes("t", type, "r", reference);
        const qsizetype column = ColumnOf(reference);
        QStringView text;
        for (int depth = 1; depth > 0;) {
            const XmlScan::Kind inner = xml.next();
            if (inner == XmlScan::Done || inner == XmlScan::Bad) {
                read.problem = Broken();
                return read;
            }
            if (inner == XmlScan::End) {
                --depth;
            } else if (inner == XmlScan::Start && Is(xml.name(), "v")) {
                if (Is(type, "s")) {
                    // The index of a shared string, read where it stands.
                    qsizetype index = -1;
                    XmlScan::Kind k = xml.next();
                    if (k == XmlScan::Text) {
                        bool ok = false;
                        index = NumberOf(AsciiTrimmed(xml.text()), &ok);
                        index = ok ? index : -1;
                        while ((k = xml.next()) == XmlScan::Text) {
                        }
                    }
                    // k is the end of <v>.
                    text = index >= 0 && index < qsizetype(shared.size())
                               ? QStringView(sharedText.data() + shared[std::size_t(index)].at,
                                             shared[std::size_t(index)].units)
                               : QStringView();
                } else {
                    value.resize(0);
                    for (XmlScan::Kind k; (k = xml.next()) == XmlScan::Text;)
                        AppendXmlText(xml.text(), xml.cdata(), value);
                    if (!Is(type, "inlineStr"))
                        text = value;
                }
            } else if (inner == XmlScan::Start && Is(xml.name(), "is")) {
                RunsText(xml, runs);
                text = runs;
            } else if (inner == XmlScan::Start) {
                xml.skip(); // a formula
            }
        }
        if (column < MaxColumns && !text.isEmpty())
            read.addCellAt(column < 0 ? read.count(read.size() - 1) : std::size_t(column), text);
    }
    read.even = true;
    return read;
}

// A cell of an OpenDocument sheet: its paragraphs, one line each.
QString OdsCellText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    int paragraphs = 0;
    int annotation = 0;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == u"annotation") {
                ++annotation;
            } else if (annotation == 0) {
                if (xml.name() == u"p" && paragraphs++ > 0)
                    text += u'\n';
                else if (xml.name() == u"s")
                    text += QString(
                        std::clamp(AttributeNamed(xml.attributes(), u"c").toInt(), 1, 1024), u' ');
                else if (xml.name() == u"tab")
                    text += u'\t';
                else if (xml.name() == u"line-break")
                    text += u'\n';
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == u"annotation")
                --annotation;
            break;
        case QXmlStreamReader::Characters:
            if (annotation == 0 && paragraphs > 0)
                text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

qsizetype Repeated(const QXmlStreamAttributes &attributes, QStringView name)
{
    const qsizetype n = AttributeNamed(attributes, name).toLongLong();
    return n > 0 ? n : 1;
}

TableRows OdsRows(const Archive &archive, qint64 maxBytes)
{
    TableRows read;
    QByteArray bytes;
    if ((read.problem = ProblemOf(archive.read(u"content.xml"_s, maxBytes, bytes))))
        return read;
    QXmlStreamReader xml(bytes);
    bool inTable = false;
    qsizetype rowNumber = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && inTable && xml.name() == u"table")
            break; // the first sheet only
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!inTable) {
            inTable = xml.name() == u"table";
            continue;
        }
        if (xml.name() != u"table-row")
            continue;
        const qsizetype rowRepeat = Repeated(xml.attributes(), u"number-rows-repeated");
        QStringList row;
        qsizetype pendingEmpty = 0;
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            const QXmlStreamReader::TokenType inner = xml.readNext();
            if (inner == QXmlStreamReader::EndElement) {
                --depth;
                continue;
            }
            if (inner != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell") {
                ++depth;
                continue;
            }
            const qsizetype repeat = Repeated(xml.attributes(), u"number-columns-repeated");
            const QString text = OdsCellText(xml);
            if (text.isEmpty()) {
                pendingEmpty += repeat;
                continue;
            }
            // Empty cells are made only when a cell with text follows them.
            for (; pendingEmpty > 0 && row.size() < MaxColumns; --pendingEmpty)
                row << QString();
            pendingEmpty = 0;
            for (qsizetype k = 0; k < repeat && row.size() < MaxColumns; ++k)
                row << text;
        }
        // A row repeated many times is as many rows: a sheet of more cells than a book can have
        // is refused before they are made.
        if (!row.isEmpty() &&
            row.size() * std::min(rowRepeat, MaxRows) > MaxCells - read.cellsInAll()) {
            TooLarge(read);
            return read;
        }
        for (qsizetype k = 0; k < rowRepeat; ++k) {
            ++rowNumber;
            if (row.isEmpty()) {
                rowNumber += rowRepeat - 1;
                break;
            }
            read.beginRow(rowNumber);
            for (const QString &cell : row)
                read.addCell(cell);
            if (!EndRow(read))
                return read;
            if (qsizetype(read.size()) >= MaxRows)
                break;
        }
    }
    if (XmlFailed(xml) || !inTable) {
        read.problem = inTable ? Broken() : RowsProblem{RowsProblemKind::NoSheet, 0, {}};
        return read;
    }
    read.even = true;
    return read;
}

} // namespace

TableRows SpreadsheetRows(QByteArrayView bytes, qint64 maxBytes)
{
    const Archive archive(bytes);
    if (!archive.opened()) {
        TableRows read;
        read.problem = Broken();
        return read;
    }
    if (archive.has(u"xl/workbook.xml"_s) || archive.has(u"xl/worksheets/sheet1.xml"_s))
        return XlsxRows(archive, maxBytes);
    if (archive.has(u"content.xml"_s))
        return OdsRows(archive, maxBytes);
    TableRows read;
    read.problem = RowsProblem{RowsProblemKind::NotABook, 0,
                               u"表計算ソフトのものではない圧縮ファイル（zip）"_s};
    return read;
}
