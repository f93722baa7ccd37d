// The arguments of the command-line printer. Each option is one row of the table below.
#include "app/printoptions.h"

#include "app/numbertext.h"
#include "data/settings.h"
#include "data/settingsfile.h"
#include "platform/files/filename.h"
#include "platform/print/printer.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Millimetres beyond which a position correction moves the text off every envelope.
constexpr float MaxShiftMm = 100;

// Characters of a value a message repeats before it is cut.
constexpr qsizetype ShownArgumentLength = 40;

std::optional<float> EnvelopeSizeOf(const QString &text)
{
    static const QHash<QString, float> names = {
        {u"0"_s, 0.0f},        {u"1"_s, 1.0f},       {u"2"_s, 2.0f},        {u"3"_s, 3.0f},
        {u"長形４号"_s, 0.0f}, {u"長形4号"_s, 0.0f}, {u"長形３号"_s, 1.0f}, {u"長形3号"_s, 1.0f},
        {u"角形４号"_s, 2.0f}, {u"角形4号"_s, 2.0f}, {u"角形２号"_s, 3.0f}, {u"角形2号"_s, 3.0f},
        {u"4"_s, 4.0f},        {u"hagaki"_s, 4.0f},  {u"はがき"_s, 4.0f},
    };
    const auto found = names.constFind(text.trimmed());
    return found == names.constEnd() ? std::nullopt : std::optional<float>(*found);
}

// Read as the window reads its correction boxes, full-width digits and all.
std::optional<float> Millimetres(const QString &text)
{
    const std::optional<double> value = TypedNumber(text);
    if (!value || std::fabs(*value) > MaxShiftMm)
        return std::nullopt;
    return float(*value);
}

struct Option
{
    const char *name;
    bool takesValue;
    // Applies the value; false, with `problem` set, when the value is bad.
    bool (*apply)(PrintOptions &options, const QString &value, QString &problem);
};

bool BadValue(const QString &option, const QString &value, const QString &expected,
              QString &problem)
{
    problem = u"%1 の値%2は使えません。%3"_s.arg(option, QuotedArgument(value), expected);
    return false;
}

bool SetSentChoice(PrintOptions &options, SentChoice choice, QString &problem)
{
    if (options.sent != SentChoice::All && options.sent != choice) {
        problem = u"--not-sent と --received-not-sent は一緒に使えません。"_s;
        return false;
    }
    options.sent = choice;
    return true;
}

// kanji（漢数字（一〇））、kanji-ten（漢数字（十を使う））、arabic（算用数字）
QString DigitsExpected()
{
    const QStringList names = Module1::DigitsOptionNames();
    const QStringList texts = Module1::DigitsChoices();
    QStringList choices;
    for (qsizetype k = 0; k < names.size(); ++k)
        choices << u"%1（%2）"_s.arg(names[k], texts[k]);
    return u"%1 のどれかを指定して下さい。"_s.arg(choices.join(u"、"_s));
}

QString ChoiceNames()
{
    QStringList names;
    for (const ColumnChoice &choice : ColumnChoices())
        names << choice.name;
    return names.join(u"、"_s);
}

} // namespace

QString QuotedArgument(const QString &value)
{
    const QList<uint> characters = value.toUcs4();
    if (characters.size() <= ShownArgumentLength)
        return u"「"_s + value + u"」"_s;
    const QString start = QString::fromUcs4(
        reinterpret_cast<const char32_t *>(characters.constData()), ShownArgumentLength);
    return u"「%1…」（全 %2 文字）"_s.arg(start).arg(characters.size());
}

namespace {

// "見出し=欄,…": the field is after the last "=", since no field's name holds one.
bool ApplyColumns(PrintOptions &options, const QString &value, QString &problem)
{
    options.columnsGiven = true;
    for (const QString &item : value.split(u',')) {
        if (item.trimmed().isEmpty())
            continue;
        const qsizetype equals = item.lastIndexOf(u'=');
        if (equals <= 0)
            return BadValue(u"--columns"_s, item,
                            u"「見出し=欄」の形で、コンマで区切って指定して下さい（例: "
                            u"\"お名前=氏名,所在地=住所１\"）。"_s,
                            problem);
        // 建物名 is another name of 住所２, as the column dialog shows it.
        const QString name = item.mid(equals + 1);
        const std::optional<ColumnField> field =
            FoldedColumnName(name) == FoldedColumnName(u"建物名") ? ColumnField::Address2
                                                                  : ChoiceOfName(name);
        if (!field)
            return BadValue(u"--columns"_s, item, u"欄は次のどれかです: "_s + ChoiceNames(),
                            problem);
        const QString cell = item.left(equals).trimmed();
        if (const std::optional<qsizetype> place = ColumnPlaceOf(cell); place && *place < 1)
            return BadValue(u"--columns"_s, item, u"列は 1列目 から数えて下さい。"_s, problem);
        options.columns.emplace_back(cell, *field);
    }
    return true;
}

// clang-format off
const Option Options[] = {
    {"--side", true, [](PrintOptions &o, const QString &v, QString &p) {
        if (v == u"addressee"_s || v == u"宛名"_s)
            o.side = Module1::EnvelopeSide::Addressee;
        else if (v == u"sender"_s || v == u"差出人"_s)
            o.side = Module1::EnvelopeSide::Sender;
        else
            return BadValue(u"--side"_s, v, u"addressee（宛名）か sender（差出人）を指定して下さい。"_s, p);
        return true;
    }},
    {"--records", true, [](PrintOptions &o, const QString &v, QString &) {
        o.records = v;
        return true;
    }},
    {"--size", true, [](PrintOptions &o, const QString &v, QString &p) {
        o.envelopeSize = EnvelopeSizeOf(v);
        return o.envelopeSize ? true
            : BadValue(u"--size"_s, v, u"0（長形４号）、1（長形３号）、2（角形４号）、3（角形２号）、4（はがき、hagaki）のどれかを指定して下さい。"_s, p);
    }},
    {"--shift-down", true, [](PrintOptions &o, const QString &v, QString &p) {
        o.shiftDown = Millimetres(v);
        return o.shiftDown ? true : BadValue(u"--shift-down"_s, v, u"-100 から 100 までのミリ数を指定して下さい。"_s, p);
    }},
    {"--shift-left", true, [](PrintOptions &o, const QString &v, QString &p) {
        o.shiftLeft = Millimetres(v);
        return o.shiftLeft ? true : BadValue(u"--shift-left"_s, v, u"-100 から 100 までのミリ数を指定して下さい。"_s, p);
    }},
    {"--font", true, [](PrintOptions &o, const QString &v, QString &p) {
        const QString name = v.trimmed();
        if (name.isEmpty() || name == u"@"_s)
            return BadValue(u"--font"_s, v, u"フォントの名前を指定して下さい。"_s, p);
        // Columns are set with the vertical use of the face, as the font list offers them.
        o.font = name.startsWith(u'@') ? name : u'@' + name;
        return true;
    }},
    {"--dash", true, [](PrintOptions &o, const QString &v, QString &p) {
        const QString dash = v.trimmed();
        // A byte that is no UTF-8 is no character either, and would print as U+FFFD.
        if ((dash.size() != 1 && !(dash.size() == 2 && dash[0].isHighSurrogate())) ||
            HoldsUndecodedBytes(dash))
            return BadValue(u"--dash"_s, v, u"文字を１つ指定して下さい。"_s, p);
        o.dash = dash;
        return true;
    }},
    {"--honorific", true, [](PrintOptions &o, const QString &v, QString &p) {
        o.honorific = Module1::HonorificFromText(v);
        return o.honorific ? true
            : BadValue(u"--honorific"_s, v,
                       u"%1 のどれかを指定して下さい。"_s.arg(Module1::HonorificChoices().join(u"、"_s)), p);
    }},
    {"--digits", true, [](PrintOptions &o, const QString &v, QString &p) {
        o.digits = Module1::DigitsFromText(v);
        return o.digits ? true : BadValue(u"--digits"_s, v, DigitsExpected(), p);
    }},
    {"--printer", true, [](PrintOptions &o, const QString &v, QString &p) {
        if (v.trimmed().isEmpty())
            return BadValue(u"--printer"_s, v, u"プリンターの名前か PDF を指定して下さい。"_s, p);
        o.printer = v;
        return true;
    }},
    {"--output", true, [](PrintOptions &o, const QString &v, QString &p) {
        if (v.isEmpty())
            return BadValue(u"--output"_s, v, u"PDF ファイルの名前を指定して下さい。"_s, p);
        o.output = v;
        return true;
    }},
    {"--columns", true, ApplyColumns},
    {"--remember-columns", false,
     [](PrintOptions &o, const QString &, QString &) { return o.rememberColumns = true; }},
    {"--include-marked", false,
     [](PrintOptions &o, const QString &, QString &) { return o.includeMarked = true; }},
    {"--force", false, [](PrintOptions &o, const QString &, QString &) { return o.force = true; }},
    {"--barcode", false,
     [](PrintOptions &o, const QString &, QString &) { return o.barcode = true; }},
    {"--ignore-paper-size", false,
     [](PrintOptions &o, const QString &, QString &) { return o.ignorePaperSize = true; }},
    {"--flap", true, [](PrintOptions &o, const QString &v, QString &p) {
        if (v == u"open"_s || v == u"開いて"_s)
            o.flapClosed = false;
        else if (v == u"closed"_s || v == u"閉じて"_s)
            o.flapClosed = true;
        else
            return BadValue(u"--flap"_s, v, u"open（ふたを開いて）か closed（ふたを閉じて）を指定して下さい。"_s, p);
        return true;
    }},
    {"--writing", true, [](PrintOptions &o, const QString &v, QString &p) {
        if (v == u"auto"_s || v == u"自動"_s)
            o.writing = WritingChoice::Auto;
        else if (v == u"vertical"_s || v == u"縦"_s)
            o.writing = WritingChoice::Vertical;
        else if (v == u"horizontal"_s || v == u"横"_s)
            o.writing = WritingChoice::Horizontal;
        else
            return BadValue(u"--writing"_s, v, u"auto（自動）、vertical（縦）か horizontal（横）を指定して下さい。"_s, p);
        return true;
    }},
    {"--air-mail", false, [](PrintOptions &o, const QString &, QString &) {
        o.airMail = true;
        return true;
    }},
    {"--no-air-mail", false, [](PrintOptions &o, const QString &, QString &) {
        o.airMail = false;
        return true;
    }},
    {"--wait", false, [](PrintOptions &o, const QString &, QString &) { return o.wait = true; }},
    {"--tray", true, [](PrintOptions &o, const QString &v, QString &p) {
        if (v.isEmpty() || v.contains(u' '))
            return BadValue(u"--tray"_s, v, u"プリンターのトレイの名前（by-pass-tray、tray-1 など）を指定して下さい。"_s, p);
        o.tray = v;
        return true;
    }},
    {"--not-sent", false, [](PrintOptions &o, const QString &, QString &p) {
        return SetSentChoice(o, SentChoice::NotSent, p);
    }},
    {"--received-not-sent", false, [](PrintOptions &o, const QString &, QString &p) {
        return SetSentChoice(o, SentChoice::ReceivedNotSent, p);
    }},
    {"--year", true, [](PrintOptions &o, const QString &v, QString &p) {
        bool ok = false;
        const int year = v.trimmed().toInt(&ok);
        if (!ok || year < 1900 || year > 9999)
            return BadValue(u"--year"_s, v, u"2027 のように西暦の年を指定して下さい。"_s, p);
        o.year = year;
        return true;
    }},
    {"--no-record", false, [](PrintOptions &o, const QString &, QString &) { return o.noRecord = true; }},
    {"--help", false, [](PrintOptions &o, const QString &, QString &) { return o.help = true; }},
    {"-h", false, [](PrintOptions &o, const QString &, QString &) { return o.help = true; }},
    {"--version", false, [](PrintOptions &o, const QString &, QString &) { return o.version = true; }},
};
// clang-format on

const Option *FindOption(const QString &name)
{
    for (const Option &option : Options) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

} // namespace

bool ParsePrintOptions(const QStringList &arguments, PrintOptions &options, QString &problem)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (!optionsEnded && argument == u"--"_s) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-"_s) {
            if (!options.book.isEmpty()) {
                problem = u"住所録のファイルは１つだけ指定して下さい（「%1」と「%2」）。"_s.arg(
                    options.book, argument);
                return false;
            }
            options.book = argument;
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        const Option *option = FindOption(name);
        if (!option) {
            problem =
                u"「%1」というオプションはありません。emblaro print --help で使い方を確かめて下さい。"_s
                    .arg(name);
            return false;
        }
        QString value;
        if (option->takesValue) {
            if (equals >= 0) {
                value = argument.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                problem = u"%1 の後に値を指定して下さい。"_s.arg(name);
                return false;
            }
        } else if (equals >= 0) {
            problem = u"%1 には値を付けられません。"_s.arg(name);
            return false;
        }
        if (!option->apply(options, value, problem))
            return false;
    }
    if (options.help || options.version)
        return true;
    if (options.book.isEmpty()) {
        problem =
            u"印刷する住所録の CSV ファイルを指定して下さい。emblaro print --help で使い方を確かめて下さい。"_s;
        return false;
    }
    if (options.rememberColumns && !options.columnsGiven) {
        problem =
            u"--remember-columns は、覚える列の割り当てを --columns で指定して使って下さい。"_s;
        return false;
    }
    if (!options.output.isEmpty() && options.printer && *options.printer != PdfPrinterName) {
        problem =
            u"--output は PDF ファイルに書き出します。--printer %1 と一緒には使えません。"_s.arg(
                *options.printer);
        return false;
    }
    if (options.sent != SentChoice::All && options.records) {
        problem = options.sent == SentChoice::NotSent
                      ? u"--not-sent と --records は一緒に使えません。"_s
                      : u"--received-not-sent と --records は一緒に使えません。"_s;
        return false;
    }
    if (options.force && options.output.isEmpty()) {
        problem = u"--force は --output と一緒に使います。"_s;
        return false;
    }
    return true;
}

PrintSettings ApplyPrintOptions(const PrintOptions &options, PrintSettings settings)
{
    if (options.envelopeSize)
        settings.EnvelopeSize = *options.envelopeSize;
    if (options.shiftDown)
        settings.ShiftDown = *options.shiftDown;
    if (options.shiftLeft)
        settings.ShiftLeft = *options.shiftLeft;
    if (options.font)
        settings.VerticalFont = *options.font;
    if (options.dash)
        settings.HyphenChar = *options.dash;
    if (options.writing)
        settings.Writing = *options.writing;
    if (options.airMail)
        settings.AirMail = *options.airMail;
    if (!options.output.isEmpty())
        settings.PrinterName = PdfPrinterName;
    else if (options.printer)
        settings.PrinterName = *options.printer;
    return settings;
}

std::optional<qsizetype> ColumnPlaceOf(const QString &name)
{
    static const QRegularExpression place(u"^([0-9]+)\\s*列目$"_s);
    const QRegularExpressionMatch match = place.match(FoldedColumnName(name));
    if (!match.hasMatch())
        return std::nullopt;
    bool number = false;
    const qsizetype n = match.captured(1).toLongLong(&number);
    return number ? std::optional(n) : std::nullopt;
}

std::vector<ColumnField> ColumnsOfOption(const PrintOptions &options, const QStringList &cells,
                                         QString &unknown)
{
    std::vector<ColumnField> choice;
    for (const QString &cell : cells)
        choice.push_back(ChoiceFieldOf(RoleOfColumn(cell)));
    unknown.clear();
    for (const auto &[name, field] : options.columns) {
        if (const std::optional<qsizetype> place = ColumnPlaceOf(name)) {
            if (*place <= cells.size())
                choice[std::size_t(*place - 1)] = field;
            else if (unknown.isEmpty())
                unknown = name;
            continue;
        }
        bool found = false;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (FoldedColumnName(cells[i]) == FoldedColumnName(name)) {
                choice[std::size_t(i)] = field;
                found = true;
            }
        }
        if (!found && unknown.isEmpty())
            unknown = name;
    }
    return choice;
}

QString CommandLineHelpText()
{
    return uR"(使い方: emblaro print 住所録.csv [オプション]

住所録（CSV ファイル）の宛先を、まとめて１つの文書として印刷します。
画面は使いません。指定しなかった設定は、次の設定ファイルから読みます
（このファイルは書き換えません）:
  %1

オプション:
  --side addressee|sender   印刷する面: addressee（宛名、既定）か sender（差出人）
  --records 番号            印刷する番号: 1-20, 25, 40- のように指定（既定は全件）
  --size 大きさ             封筒: 0 長形４号、1 長形３号、2 角形４号、3 角形２号、4 はがき (hagaki)
                            （名前でも指定できます。差出人は長形だけです）
  --shift-down ミリ         印刷位置補正: 下へずらす量（負の数で上へ）
  --shift-left ミリ         印刷位置補正: 左へずらす量（負の数で右へ）
  --font 名前               縦書きのフォント（例: "ＭＳ 明朝"）
  --dash 文字               住所の「-」に使う文字（例: ー）
  --honorific 敬称          宛名の敬称: なし、様、殿、先生、御中、自動
                            （既定は画面の「敬称」の設定。住所録の敬称が優先します。
                            まだ選んでいなければ、見出しの行があって敬称の列がない
                            住所録は自動、そのほかはなし）
  --digits 書き方           数字の書き方: kanji 漢数字（一〇）、kanji-ten 漢数字（十を使う）、
                            arabic 算用数字（日本語の名前でも指定できます。
                            既定は画面の「数字の書き方」の設定）
  --printer 名前            プリンター（CUPS のプリンター名か PDF）
  --output ファイル.pdf     この名前の PDF ファイルに書き出します
  --force                   --output のファイルが既にあれば置き換えます
  --ignore-paper-size       封筒の用紙サイズがないプリンターにも、そのまま印刷します
  --flap open|closed        封筒の差し込み: open ふたを開いて、closed ふたを閉じて
                            （プリンターごとに覚えます。既定は覚えた設定です）
  --tray トレイ             封筒を入れるトレイ: by-pass-tray（手差しトレイ）、tray-1 など
                            （既定は画面で選んだトレイ、なければプリンターの設定）
  --writing auto|vertical|horizontal
                            宛名の書き方: auto 宛先ごとに（ローマ字だけの住所や日本
                            でない国は横書き）、vertical すべて縦書き、horizontal
                            すべて横書き（差出人面には JAPAN を添えます）
  --air-mail                横書きの宛先に「AIR MAIL / PAR AVION」を印刷します
  --no-air-mail             印刷しません（既定は設定ファイルの設定）
  --wait                    印刷が終わるまで待ち、結果を知らせます
  --barcode                 封筒とはがきの宛名の下（封筒は余白がなければ左）に
                            カスタマバーコードを印刷します
                            （既定は画面の「カスタマバーコード」の設定）
  --columns "見出し=欄,…"   見出しの行がある住所録で、列に入っているものを指定します
                            （欄: 郵便番号、住所１、住所２（建物名）、会社名、部署名、役職、氏名、
                            姓、名、敬称、連名、印刷しない印、都道府県、市区町村、番地、
                            自宅/会社、連名の敬称、国、書式、使わない）。見出しの代わりに
                            "4列目=住所２" のように何列目かでも指定できます（同じ見出しの
                            列が２つあるときなど）
  --remember-columns        --columns の割り当てを覚え、同じ見出しの住所録を次からその
                            割り当てで読みます（画面の「列の割り当て」と同じです）
  --include-marked          印刷しない印のある宛先も印刷します（既定は除きます）
  --not-sent                その年のはがきを、まだ送っていない宛先だけを印刷します
  --received-not-sent       受け取ったのに、まだ送っていない宛先だけを印刷します
                            （この２つでは、その年に喪中の宛先を除きます）
  --year 年                 送受記録の年（既定は今年。10 月からは来年の年賀状の年）
  --no-record               印刷しても送った記録に残しません
  --help                    この説明を表示します
  --version                 版を表示します

--printer がなければ、lp と同じ既定のプリンター（LPDEST、PRINTER、~/.cups/lpoptions の
Default、印刷システムの既定の順）に印刷します。プリンター PDF は、ホームフォルダーの
PDF フォルダーに新しいファイルを作ります。

終了コード:
  0 送りました（--wait では印刷が終わりました）
  1 指定が正しくありません（ないプリンター、ない既定のプリンターも）
  2 住所録を読めません
  3 印刷できませんでした（印刷システムに接続できない、応答しない、封筒の差し込み方が
    分からないときも。--wait では、止まった、中止された、取り消された、保留された
    ジョブと、一時停止中のプリンターも）
  5 送りましたが、印刷されたかどうか分かりません（--wait の途中で印刷システムが
    応答しなくなった、Ctrl+C で待つのをやめた）

例:
  emblaro print 年賀状.csv --output 年賀状.pdf
  emblaro print 住所録.csv --records "1-20, 25, 40-" --size 1 --printer Office
  emblaro print 住所録.csv --side sender --size 長形４号 --shift-down 1.5
  emblaro print 連絡先.csv --columns "お名前=氏名,所在地=住所１"

印刷した宛先は、PDF に書き出したとき、または --wait でプリンターの印刷が
終わったときに、住所録ごとの送受記録に残します（住所録は書き換えません）:
  %2

宛名の郵便番号は郵便番号簿（skkdic-extra パッケージ）と照らし合わせ、
疑わしい宛先を標準エラーに知らせます（印刷はそのまま続けます）。

使い方: emblaro check 住所録.csv [--records 番号] [--columns "見出し=欄,…"]

郵便番号を確かめるだけで、印刷はしません。疑わしい宛先ごとに、番号、氏名、
理由と、住所から考えられる郵便番号を表示します。住所録は書き換えません。
終了コード: 0 疑わしい宛先はありません   4 疑わしい宛先があります
  1 指定が正しくありません   2 住所録を読めません   6 郵便番号簿を使えません

使い方: emblaro history 住所録.csv [--year 年] [--columns "見出し=欄,…"]

住所録の宛先ごとに、送受記録（送った、受け取った、喪中）を年ごとに表示します。
終了コード: 0 表示しました   1 指定が正しくありません   2 住所録を読めません
)"_s.arg(ShownFileName(Module1::SettingsPath()), ShownFileName(RecordFolder()));
}
