#include "text/customerbarcode.h"

#include "text/kanjinumber.h"

#include <QVarLengthArray>

using namespace Qt::Literals::StringLiterals;

namespace Module1 {

namespace {

using B = CustomerBar;

// The manual's table of characters, each as its three bars from the left: the digits, the
// hyphen, then CC1 to CC8.
constexpr std::array<std::array<CustomerBar, 3>, 19> CharacterBars = {{
    {B::Long, B::Timing, B::Timing}, // 0
    {B::Long, B::Long, B::Timing},   // 1
    {B::Long, B::Lower, B::Upper},   // 2
    {B::Lower, B::Long, B::Upper},   // 3
    {B::Long, B::Upper, B::Lower},   // 4
    {B::Long, B::Timing, B::Long},   // 5
    {B::Lower, B::Upper, B::Long},   // 6
    {B::Upper, B::Long, B::Lower},   // 7
    {B::Upper, B::Lower, B::Long},   // 8
    {B::Timing, B::Long, B::Long},   // 9
    {B::Timing, B::Long, B::Timing}, // -
    {B::Lower, B::Upper, B::Timing}, // CC1
    {B::Lower, B::Timing, B::Upper}, // CC2
    {B::Upper, B::Lower, B::Timing}, // CC3
    {B::Timing, B::Lower, B::Upper}, // CC4
    {B::Upper, B::Timing, B::Lower}, // CC5
    {B::Timing, B::Upper, B::Lower}, // CC6
    {B::Timing, B::Timing, B::Long}, // CC7
    {B::Long, B::Long, B::Long},     // CC8
}};
constexpr std::array<CustomerBar, 2> StartBars = {B::Long, B::Lower};
constexpr std::array<CustomerBar, 2> StopBars = {B::Lower, B::Long};

constexpr int CodeCharacters = 20; // the postal code's seven and the display number's thirteen

// A character of the address as the extraction sees it: full-width Latin and digits as ASCII,
// every dash as the hyphen, the ideographic space as a blank.
QChar Folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFEE0));
    switch (u) {
    case 0x2010: // ‐
    case 0x2011: // ‑
    case 0x2012: // ‒
    case 0x2013: // –
    case 0x2014: // —
    case 0x2015: // ―
    case 0x2212: // −
    case 0x30FC: // ー between digits is written for the hyphen; in a word it is a separator anyway
    case 0xFF70: // ｰ
        return u'-';
    case 0x3000:
        return u' ';
    case 0xFF65: // ･
        return u'・';
    default:
        return c;
    }
}

// Whether one of the words after which a number of the address is a number even in kanji
// starts at `at`: 丁目 or 丁, 番地 or 番, 号, 地割, 線, の, ノ. Asked after every run of kanji
// numerals, so told by the word's first character.
bool NumberWordAt(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return false;
    switch (text[at].unicode()) {
    case u'丁':
    case u'番':
    case u'号':
    case u'線':
    case u'の':
    case u'ノ':
        return true;
    case u'地':
        return at + 1 < text.size() && text[at + 1] == u'割';
    default:
        return false;
    }
}

bool IsLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// An address's characters as the extraction works on them, on the stack for the usual address.
using Characters = QVarLengthArray<char16_t, 128>;

// The address folded, its small letters made capitals, &, /, ・ and . taken out, and the kanji
// numbers that stand before a number word written in digits.
void Prepare(const QString &address, Characters &out)
{
    out.resize(address.size());
    char16_t *to = out.data();
    bool kanji = false;
    for (const QChar c : address) {
        const QChar f = Folded(c);
        if (f == u'&' || f == u'/' || f == u'・' || f == u'.')
            continue;
        kanji = kanji || IsKanjiNumeral(f.unicode());
        *to++ = (f >= u'a' && f <= u'z') ? char16_t(f.unicode() - 0x20) : f.unicode();
    }
    out.resize(to - out.data());
    if (!kanji)
        return;
    const Characters folded = out;
    const QStringView text(folded.data(), folded.size());
    out.clear();
    for (qsizetype k = 0; k < text.size();) {
        if (!IsKanjiNumeral(text[k].unicode())) {
            out.push_back(text[k++].unicode());
            continue;
        }
        qsizetype end = k;
        while (end < text.size() && IsKanjiNumeral(text[end].unicode()))
            ++end;
        const QStringView run = text.mid(k, end - k);
        if (NumberWordAt(text, end)) {
            // Room for the number's digits, which the run's length bounds.
            const qsizetype at = out.size();
            out.resize(at + run.size() + 12);
            out.resize(WriteKanjiNumber(run, out.data() + at) - out.data());
        } else {
            out.append(run.utf16(), run.size());
        }
        k = end;
    }
}

std::optional<std::uint8_t> DigitValue(QChar c)
{
    const QChar f = Folded(c);
    if (!IsDigit(f))
        return std::nullopt;
    return std::uint8_t(f.unicode() - u'0');
}

} // namespace

std::array<CustomerBar, 3> CustomerCharacterBars(std::uint8_t character)
{
    return CharacterBars.at(character);
}

QString AddressDisplayNumber(const QString &afterTown)
{
    Characters prepared;
    Prepare(afterTown, prepared);
    const QStringView s(prepared.data(), prepared.size());
    // What is kept: digits, hyphens and a letter that stands alone; a floor's F after a number
    // is the floor's word, not a letter of the address.
    const auto kept = [&](qsizetype k) {
        const QChar c = s[k];
        if (IsDigit(c) || c == u'-')
            return true;
        if (!IsLetter(c))
            return false;
        const bool letterBefore = k > 0 && IsLetter(s[k - 1]);
        const bool letterAfter = k + 1 < s.size() && IsLetter(s[k + 1]);
        if (letterBefore || letterAfter)
            return false;
        return !(c == u'F' && k > 0 && IsDigit(s[k - 1]));
    };
    // At most one character out for each in, and a hyphen before it.
    Characters out;
    out.reserve(s.size() * 2);
    bool gap = false;
    for (qsizetype k = 0; k < s.size(); ++k) {
        if (!kept(k)) {
            gap = true;
            continue;
        }
        const QChar c = s[k];
        // Whatever stood between two kept characters is one hyphen, never two in a row, and
        // none before the first.
        if ((gap || c == u'-') && !out.empty() && out.back() != u'-')
            out.push_back(u'-');
        if (c != u'-')
            out.push_back(c.unicode());
        gap = false;
    }
    // A letter takes no hyphen beside it: 3-20-5-B604 is 3-20-5B604.
    const auto letter = [&](qsizetype k) { return k < out.size() && IsLetter(QChar(out[k])); };
    QString joined(out.size(), Qt::Uninitialized);
    QChar *to = joined.data();
    for (qsizetype k = 0; k < out.size(); ++k) {
        if (out[k] == u'-' && ((k > 0 && letter(k - 1)) || letter(k + 1)))
            continue;
        *to++ = QChar(out[k]);
    }
    joined.truncate(to - joined.constData());
    return joined;
}

namespace {

// A name with its digits, arabic or kanji, full or half width, all written one way, each in
// one unit, so that a place found in it is found at the same place in the text.
QString DigitsFolded(const QString &text)
{
    static const QString kanji = u"〇一二三四五六七八九"_s;
    QString folded = text;
    for (QChar &c : folded) {
        const QChar f = Folded(c);
        if (IsDigit(f))
            c = kanji[f.unicode() - u'0'];
        else if (c == u'零')
            c = u'〇';
    }
    return folded;
}

} // namespace

QString AfterTownName(const QString &address, const QString &townName)
{
    // The address may leave out the prefecture, or the prefecture and the city, and write the
    // town's numerals in digits (北6条西 for the list's 北六条西): the longest end of the name
    // found in it marks where the town ends.
    const QString text = DigitsFolded(address);
    const QString name = DigitsFolded(townName);
    for (qsizetype from = 0; from + 1 < name.size(); ++from) {
        const QStringView tail = QStringView(name).mid(from);
        const qsizetype at = text.lastIndexOf(tail);
        if (at >= 0)
            return address.mid(at + tail.size());
    }
    return address;
}

bool TownMayHoldANumber(const QString &address)
{
    // What an address number stands before: its words, a hyphen or a letter, a blank, the
    // room's and the floor's words, the end.
    static const QString after = u"丁番号のノ階室棟-－ー 　"_s;
    for (qsizetype k = 0; k < address.size(); ++k) {
        const QChar c = Folded(address[k]);
        if (IsDigit(c)) {
            qsizetype end = k;
            while (end < address.size() && IsDigit(Folded(address[end])))
                ++end;
            if (end < address.size()) {
                const QChar next = Folded(address[end]);
                const bool plain = next.unicode() < 0x80 || after.contains(next);
                const bool choWithoutMe =
                    next == u'丁' && (end + 1 >= address.size() || address[end + 1] != u'目');
                if (!plain || choWithoutMe)
                    return true;
            }
            k = end;
        } else if (IsKanjiNumeral(c.unicode())) {
            qsizetype end = k;
            while (end < address.size() && IsKanjiNumeral(address[end].unicode()))
                ++end;
            if (NumberWordAt(address, end) && !QStringView(address).mid(end).startsWith(u"丁目"_s))
                return true;
            k = end;
        }
    }
    return false;
}

CustomerBarcodeResult EncodeCustomerBarcode(const QString &postalCode, const QString &afterTown)
{
    // The code's digits, found before anything is made: most entries have seven.
    std::array<char16_t, 7> digits{};
    std::size_t count = 0;
    for (const QChar c : postalCode) {
        if (const auto digit = DigitValue(c)) {
            if (count == digits.size())
                return {std::nullopt, CustomerBarcodeProblem::NoPostalCode};
            digits[count++] = char16_t(u'0' + *digit);
        } else if (Folded(c) != u'-' && !c.isSpace()) {
            return {std::nullopt, CustomerBarcodeProblem::NoPostalCode};
        }
    }
    if (count != digits.size())
        return {std::nullopt, CustomerBarcodeProblem::NoPostalCode};
    if (digits[5] == u'0' && digits[6] == u'0')
        return {std::nullopt, CustomerBarcodeProblem::RepresentativeCode};
    CustomerBarcode code;
    code.postalCode = QString(reinterpret_cast<const QChar *>(digits.data()), qsizetype(count));
    code.characters.reserve(CodeCharacters);
    for (const char16_t d : digits)
        code.characters.push_back(std::uint8_t(d - u'0'));

    code.displayNumber = AddressDisplayNumber(afterTown);
    qsizetype shown = 0; // the display number's characters that went in
    for (const QChar c : std::as_const(code.displayNumber)) {
        if (int(code.characters.size()) >= CodeCharacters)
            break;
        if (IsDigit(c)) {
            code.characters.push_back(std::uint8_t(c.unicode() - u'0'));
        } else if (c == u'-') {
            code.characters.push_back(CustomerHyphen);
        } else {
            // A letter is a control code and a digit; cut after its control code, the letter
            // keeps that half alone.
            const int index = c.unicode() - u'A';
            code.characters.push_back(std::uint8_t(CustomerCc1 + index / 10));
            if (int(code.characters.size()) >= CodeCharacters)
                break;
            code.characters.push_back(std::uint8_t(index % 10));
        }
        ++shown;
    }
    while (int(code.characters.size()) < CodeCharacters)
        code.characters.push_back(CustomerCc4);

    int sum = 0;
    for (const std::uint8_t c : code.characters)
        sum += c;
    code.checkDigit = std::uint8_t((19 - sum % 19) % 19);

    std::size_t bar = 0;
    for (const CustomerBar b : StartBars)
        code.bars[bar++] = b;
    for (const std::uint8_t c : code.characters) {
        for (const CustomerBar b : CharacterBars[c])
            code.bars[bar++] = b;
    }
    for (const CustomerBar b : CharacterBars[code.checkDigit])
        code.bars[bar++] = b;
    for (const CustomerBar b : StopBars)
        code.bars[bar++] = b;

    code.text = code.postalCode;
    if (shown > 0) {
        code.text.reserve(code.postalCode.size() + 1 + shown);
        code.text += u' ';
        code.text += QStringView(code.displayNumber).left(shown);
    }
    return {std::move(code), CustomerBarcodeProblem::None};
}

QString CustomerBarcodeProblemText(CustomerBarcodeProblem problem)
{
    switch (problem) {
    case CustomerBarcodeProblem::None:
        break;
    case CustomerBarcodeProblem::NoPostalCode:
        return u"郵便番号が７けたでない"_s;
    case CustomerBarcodeProblem::RepresentativeCode:
        return u"郵便番号が町域の代表番号（下２けたが００）の"_s;
    }
    return {};
}

} // namespace Module1
