#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

// Japan Post's list of postal codes, as Debian's skkdic-extra installs it: one file of the
// codes of places and one of the business codes (大口事業所), both in EUC-JIS-2004, one code
// a line ("1000001 /東京都千代田区千代田/"), several places of one code separated by "/", and
// a business code written "/name @ address/". Lines that begin with ";;" are comments.
//
// The list is read from the installed files when it is first needed, so that Debian's updates
// of the package reach the program without a new build, and a run that checks nothing never
// reads it.

// One place of one code, its text a view into the list's decoded text.
struct PostalPlace
{
    quint32 code = 0;  // the seven digits as a number
    quint32 begin = 0; // the place: 都道府県, 市区町村 and 町域, or a business's address
    quint32 length = 0;
    quint32 nameBegin = 0; // a business code: the business's name
    quint32 nameLength = 0;
    bool business = false;
};

class PostalCodeList
{
public:
    // Reads the two files' bytes. Lines that are not of the list's form, or whose bytes are not
    // EUC-JIS-2004, are skipped and counted in OddLines.
    static PostalCodeList FromBytes(QByteArrayView places, QByteArrayView businesses);

    // Every place, ordered by code (a code's places in the order of the file).
    const std::vector<PostalPlace> &Places() const { return places_; }
    // The places of one code, as [first, last) indexes into Places().
    std::pair<std::size_t, std::size_t> PlacesOf(quint32 code) const;
    QStringView Text(const PostalPlace &place) const
    {
        return QStringView(text_).mid(place.begin, place.length);
    }
    // The text every place's text is a part of.
    QStringView AllText() const { return text_; }
    QStringView Name(const PostalPlace &place) const
    {
        return QStringView(text_).mid(place.nameBegin, place.nameLength);
    }
    // Lines of the form (comments left out) and odd lines, of one file or of both.
    struct LineCounts
    {
        qsizetype good = 0;
        qsizetype odd = 0;
    };
    LineCounts Lines(bool business) const { return lines_[business ? 1 : 0]; }
    qsizetype OddLines() const { return lines_[0].odd + lines_[1].odd; }

private:
    void Read(QByteArrayView bytes, bool business);

    QString text_;
    std::vector<PostalPlace> places_;
    LineCounts lines_[2];
};

// The seven digits of a code as a number, and back.
inline QString PostalCodeText(quint32 code)
{
    return QString::number(code).rightJustified(7, u'0');
}

enum class PostalListProblem {
    None,
    Missing, // a file of the list is not there: the package is not installed
    Unreadable,
    Damaged, // most of a file is not of the list's form
};

struct PostalListLoad
{
    std::shared_ptr<const PostalCodeList> list; // null unless problem is None
    PostalListProblem problem = PostalListProblem::None;
    QString file;  // the file concerned by the problem, or the list's first file
    int error = 0; // Unreadable: errno
    qsizetype oddLines = 0;
};

// The folder the files are installed in; EMBLARO_POSTAL_CODE_DIR names another (the tests
// give their own small list this way).
QString PostalCodeFolder();
QString PostalPlacesFile(const QString &folder);
QString PostalBusinessesFile(const QString &folder);

// Reads the list from a folder.
PostalListLoad LoadPostalCodeList(const QString &folder);
