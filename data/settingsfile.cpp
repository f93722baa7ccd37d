#include "data/settingsfile.h"

#include "data/csvvalues.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "platform/printer.h"

#include <array>
#include <charconv>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ValuesPerSet = 6;

// The name of each text setting as the settings panels call it.
QString SettingLabel(int field)
{
    switch (field) {
    case 3:
        return u"プリンタ名"_s;
    case 4:
        return u"縦書きフォント"_s;
    default:
        return u"｜文字"_s;
    }
}

// Texts are quoted; a quote inside one is doubled so that it reads back whole (a text written
// with a bare inner quote would split into pieces and shift every later value).
QByteArray QuotedText(const QString &text, int field)
{
    const std::optional<QByteArray> bytes = UnicodeToAnsi(text);
    if (!bytes)
        throw RuntimeError(u"設定「"_s + SettingLabel(field) + u"」の値「"_s + text +
                           u"」には Shift_JIS で書けない文字が含まれているため、"
                           u"設定ファイル redo.dat を保存できませんでした。"_s);
    QByteArray out = *bytes;
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

} // namespace

PrintSettings DefaultSettings(const QString &printerName)
{
    PrintSettings settings;
    settings.EnvelopeSize = 1;
    settings.ShiftDown = 0;
    settings.ShiftLeft = 0;
    // The platform always has a current printer ("PDF" at the least); keep the text filled
    // even if it is ever asked without one.
    settings.PrinterName = printerName.isEmpty() ? PdfPrinterName : printerName;
    settings.VerticalFont = DefaultVerticalFont;
    settings.HyphenChar = DefaultHyphenChar;
    return settings;
}

QByteArray FormatSettingsNumber(float value)
{
    // std::to_chars without a precision gives the shortest form that reads back exactly.
    std::array<char, 64> buffer{};
    const std::to_chars_result r =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QByteArray(buffer.data(), r.ptr - buffer.data());
}

std::optional<float> ParseSettingsNumber(QStringView text)
{
    QByteArray latin = text.trimmed().toLatin1();
    if (latin.startsWith('+') && !latin.startsWith("+-"))
        latin.remove(0, 1);
    if (latin.isEmpty())
        return std::nullopt;
    float value = 0;
    const char *const end = latin.constData() + latin.size();
    const std::from_chars_result r = std::from_chars(latin.constData(), end, value);
    // from_chars also reads "nan" and "inf", which no writer of ours produces: an infinite
    // shift or a size that equals nothing would reach the layouts from an edited file.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

PrintSettings ParseSettingsFile(QByteArrayView bytes, const QString &defaultPrinter)
{
    const PrintSettings defaults = DefaultSettings(defaultPrinter);
    // A damaged file is read as far as it is sound.
    const QString text = AnsiToUnicode(bytes).text;

    std::array<CsvValueReader::Value, ValuesPerSet> set;
    std::array<CsvValueReader::Value, ValuesPerSet> lastComplete;
    int count = 0;
    bool anyComplete = false;
    CsvValueReader reader(text);
    CsvValueReader::Value value;
    while (reader.next(value)) {
        set[std::size_t(count)] = std::move(value);
        if (++count == ValuesPerSet) {
            lastComplete = set;
            anyComplete = true;
            count = 0;
        }
    }
    // A set cut off by the end of the file counts only when no complete set came before it.
    const int available = anyComplete ? ValuesPerSet : count;
    const auto &values = anyComplete ? lastComplete : set;

    auto number = [&](int field, float fallback) {
        if (field >= available)
            return fallback;
        return ParseSettingsNumber(values[std::size_t(field)].text).value_or(fallback);
    };
    auto textValue = [&](int field, const QString &fallback) {
        if (field >= available || values[std::size_t(field)].text.isEmpty())
            return fallback;
        return values[std::size_t(field)].text;
    };

    PrintSettings settings;
    settings.EnvelopeSize = number(0, defaults.EnvelopeSize);
    settings.ShiftDown = number(1, defaults.ShiftDown);
    settings.ShiftLeft = number(2, defaults.ShiftLeft);
    settings.PrinterName = textValue(3, defaults.PrinterName);
    settings.VerticalFont = textValue(4, defaults.VerticalFont);
    settings.HyphenChar = textValue(5, defaults.HyphenChar);
    return settings;
}

QByteArray FormatSettingsLine(const PrintSettings &settings)
{
    QByteArray line;
    line += FormatSettingsNumber(settings.EnvelopeSize) + ',';
    line += FormatSettingsNumber(settings.ShiftDown) + ',';
    line += FormatSettingsNumber(settings.ShiftLeft) + ',';
    line += QuotedText(settings.PrinterName, 3) + ',';
    line += QuotedText(settings.VerticalFont, 4) + ',';
    line += QuotedText(settings.HyphenChar, 5) + "\r\n";
    return line;
}
