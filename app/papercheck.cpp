#include "app/papercheck.h"

#include "data/settings.h"
#include "data/userconfig.h"
#include "envelope/feedpicture.h"
#include "platform/dialogs.h"
#include "platform/print/cups/connection.h"
#include "platform/print/cups/paper.h"
#include "platform/print/printer.h"

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

QString NoAnswer(const QString &printer)
{
    return CupsTroubleMessage(CupsTrouble::NoAnswer, printer, 0, (CupsTimeoutMs() + 999) / 1000);
}

// The check of the page last accepted: its sheet and printable area, for the ink to be held
// against when the document is sent.
PaperCheck lastCheck;
std::optional<Module1::EnvelopePage> lastPage;

PaperCheck Check(const QString &printer, const Module1::EnvelopePage &page)
{
    lastPage = page;
    lastCheck = CheckPrinterPapers(printer, page.uprightMm, page.otherFeedMm);
    return lastCheck;
}

// What a run of text is, for the user: the postal code, or its first characters.
QString InkName(const QString &text)
{
    if (text.isEmpty())
        return u"線"_s;
    bool digits = true;
    for (QChar c : text)
        digits = digits && (c.isDigit() || c == u'-' || c == u'－' || c == u'〒' || c.isSpace());
    if (digits)
        return u"郵便番号"_s;
    const QString shown = text.trimmed();
    return u"「%1」"_s.arg(shown.size() > 8 ? shown.left(8) + u'…' : shown);
}

} // namespace

FirstFeed FeedOfPrinter(Module1::EnvelopeSide side, float envelopeSize)
{
    const QString printer = Printer.DeviceName();
    FirstFeed feed;
    feed.flapClosed = Module1::FlapClosedFor(printer);
    if (printer == PdfPrinterName || Module1::IsPostcard(envelopeSize))
        return feed;
    if (const std::optional<bool> remembered = Module1::RememberedFlapFor(printer)) {
        feed.flapClosed = *remembered;
        return feed;
    }
    const std::optional<Module1::EnvelopePage> opened = SidePage(side, envelopeSize, false);
    if (!opened)
        return feed;
    const PaperCheck check = CheckPrinterPapers(printer, opened->uprightMm, opened->otherFeedMm);
    if (check.fit == PaperFit::Cancelled) {
        feed.kind = FirstFeed::Cancelled;
        return feed;
    }
    feed.noAnswer = check.fit == PaperFit::Unknown && check.trouble == CupsTrouble::NoAnswer;
    // Not known (the check before printing says why), no driver, or neither way: nothing
    // to settle.
    if (check.fit == PaperFit::Unknown || check.rawQueue ||
        (check.fit == PaperFit::DoesNotTake && !check.takesOtherFeed))
        return feed;
    if (check.fit == PaperFit::Takes && check.takesOtherFeed) {
        feed.kind = FirstFeed::Ask;
        return feed;
    }
    // One way only: the driver settles it, once.
    feed.flapClosed = check.fit == PaperFit::DoesNotTake;
    Module1::StoreFlapClosed(printer, feed.flapClosed, feed.problem);
    return feed;
}

QString FeedQuestion(const QString &printer, float envelopeSize, bool senderSide)
{
    return u"プリンター「%1」に封筒を印刷するのは初めてです。封筒をどのように差し込みますか？"
           u"プリンターの説明書の、封筒の差し込み方を見て選んで下さい。選んだ差し込み方は"
           u"このプリンターの設定として覚えておき、次からは聞きません（封筒サイズの"
           u"「封筒の差し込み」で変えられます）。\n\n図は「ふたを閉じて」です。"_s.arg(printer) +
           Module1::FeedAdvice(envelopeSize, true, senderSide);
}

bool KeepFeed(bool flapClosed, QString &problem)
{
    PrintSettings settings = Module1::GetSettings();
    settings.FlapClosed = flapClosed;
    Module1::PutSettings(settings);
    return Module1::StoreFlapClosed(Printer.DeviceName(), flapClosed, problem);
}

QString InkOutsideText(const DocumentInk &ink)
{
    if (!lastCheck.marginsKnown)
        return {};
    // Held against the sheet the page is printed on as it is, edge to edge.
    const QMarginsF &margins = lastCheck.marginsMm;
    QStringList lines;
    for (auto [edge, name, margin] : {std::tuple{&ink.top, u"上"_s, margins.top()},
                                      std::tuple{&ink.bottom, u"下"_s, margins.bottom()},
                                      std::tuple{&ink.left, u"左"_s, margins.left()},
                                      std::tuple{&ink.right, u"右"_s, margins.right()}}) {
        const double over = margin - edge->mm;
        if (over >= 0.05)
            lines << u"%1の%2 %3 mm が印刷できない範囲にかかります。"_s.arg(
                InkName(edge->text), name, QString::number(over, 'f', 1));
    }
    return lines.join(u'\n');
}

QString TakeDriverSheet()
{
    Printer.SheetMm = QSizeF();
    if (!lastPage || lastCheck.fit != PaperFit::Takes || lastCheck.sheetMm.isEmpty())
        return {};
    const QSizeF page = lastPage->uprightMm;
    const QSizeF sheet = lastCheck.sheetMm;
    const double off =
        qMax(qAbs(sheet.width() - page.width()), qAbs(sheet.height() - page.height()));
    if (off <= 0.3)
        return {};
    Printer.SheetMm = sheet;
    return u"プリンター「%1」の用紙（%2×%3 mm）は%4（%5×%6 mm）と少し違うため、プリンターの用紙の"
           u"大きさで、上の端と右の端にそろえて印刷します。"_s.arg(
               Printer.DeviceName(), QString::number(sheet.width(), 'f', 1),
               QString::number(sheet.height(), 'f', 1), lastPage->envelopeName,
               QString::number(page.width(), 'f', 1), QString::number(page.height(), 'f', 1));
}

void TakePrinterCorrection()
{
    PrintSettings settings = Module1::GetSettings();
    if (const auto kept = Module1::CorrectionFor(Printer.DeviceName(), settings.EnvelopeSize)) {
        settings.ShiftDown = kept->first;
        settings.ShiftLeft = kept->second;
        Module1::PutSettings(settings);
    }
}

bool KeepPrinterCorrection(QString &problem)
{
    const PrintSettings settings = Module1::GetSettings();
    return Module1::StoreCorrection(Printer.DeviceName(), settings.EnvelopeSize, settings.ShiftDown,
                                    settings.ShiftLeft, problem);
}

void TakePrinterTray(float envelopeSize)
{
    Printer.Tray = Module1::TrayFor(Printer.DeviceName(), envelopeSize).toUtf8();
}

std::optional<Module1::EnvelopePage> SidePage(Module1::EnvelopeSide side, float envelopeSize,
                                              bool flapClosed)
{
    return side == Module1::EnvelopeSide::Sender ? Module1::SenderPage(envelopeSize, flapClosed)
                                                 : Module1::AddresseePage(envelopeSize, flapClosed);
}

void TakePrinterFlap()
{
    PrintSettings settings = Module1::GetSettings();
    settings.FlapClosed = Module1::FlapClosedFor(Printer.DeviceName());
    Module1::PutSettings(settings);
}

namespace {

// Before the document goes: what falls outside the printable area is told, with the choice to
// print it all the same. `sheetNote` says the page is laid out on the driver's sheet of a near
// size; it opens the question, since the margins are those of that sheet.
void AskAboutInk(const QString &printer, const QString &envelopeName, const QString &sheetNote)
{
    Printer.BeforeSending = [printer, envelopeName, sheetNote](const DocumentInk &ink) {
        const QString outside = InkOutsideText(ink);
        if (outside.isEmpty())
            return true;
        return MsgBox((sheetNote.isEmpty() ? QString() : sheetNote + u"\n\n"_s) +
                          u"プリンター「%1」は、%2の用紙の端から、上 %3 mm、下 %4 mm、左 %5 mm、"
                          u"右 %6 mm には印刷できません。\n"_s.arg(
                              printer, envelopeName,
                              QString::number(lastCheck.marginsMm.top(), 'f', 1),
                              QString::number(lastCheck.marginsMm.bottom(), 'f', 1),
                              QString::number(lastCheck.marginsMm.left(), 'f', 1),
                              QString::number(lastCheck.marginsMm.right(), 'f', 1)) +
                          outside + u"\n\nこのまま印刷しますか？"_s,
                      vbYesNo | vbQuestion) == vbYes;
    };
}

} // namespace

bool PaperAccepted(const std::optional<Module1::EnvelopePage> &asked)
{
    Printer.BeforeSending = nullptr;
    Printer.SheetMm = QSizeF();
    // lp refuses a default that names no printer; nor is it taken for "PDF" here.
    if (const QString missing = MissingDefaultPrinter();
        !missing.isEmpty() && Printer.DeviceName() == PdfPrinterName) {
        MsgBox(missing + u"ﾌﾟﾘﾝﾀの設定でプリンターを選んで下さい。"_s, vbExclamation);
        return false;
    }
    if (!asked)
        return true;
    std::optional<Module1::EnvelopePage> page = asked;
    const Module1::EnvelopeSide side =
        page->senderSide ? Module1::EnvelopeSide::Sender : Module1::EnvelopeSide::Addressee;
    const FirstFeed feed = FeedOfPrinter(side, page->envelopeSize);
    if (feed.kind == FirstFeed::Cancelled)
        return false;
    if (!feed.problem.isEmpty())
        MsgBox(feed.problem, vbExclamation);
    // Asking again would wait for the same scheduler once more.
    if (feed.noAnswer) {
        MsgBox(NoAnswer(Printer.DeviceName()), vbExclamation);
        return false;
    }
    bool flapClosed = feed.flapClosed;
    if (feed.kind == FirstFeed::Ask) {
        const int answer =
            MsgBoxChoice(FeedQuestion(Printer.DeviceName(), page->envelopeSize, page->senderSide),
                         {FeedName(true), FeedName(false)},
                         Module1::FeedPicture(page->envelopeSize, true, page->senderSide));
        if (answer < 0)
            return false;
        flapClosed = answer == 0;
        QString problem;
        if (!KeepFeed(flapClosed, problem))
            MsgBox(problem, vbExclamation);
    }
    if (flapClosed != page->flapClosed) {
        PrintSettings settings = Module1::GetSettings();
        settings.FlapClosed = flapClosed;
        Module1::PutSettings(settings);
        page = SidePage(side, page->envelopeSize, flapClosed);
        if (!page)
            return true;
    }
    TakePrinterTray(page->envelopeSize);
    const QString printer = Printer.DeviceName();
    const PaperCheck check = Check(printer, *page);
    switch (check.fit) {
    case PaperFit::Cancelled:
        return false;
    case PaperFit::Takes:
        AskAboutInk(printer, page->envelopeName, TakeDriverSheet());
        return true;
    case PaperFit::Unknown:
        // Sending would wait for the same scheduler again; a scheduler that cannot be reached
        // at all is told by the sending itself.
        if (check.trouble != CupsTrouble::NoAnswer)
            return true;
        MsgBox(NoAnswer(printer), vbExclamation);
        return false;
    case PaperFit::DoesNotTake:
        break;
    }
    if (check.takesOtherFeed) {
        const bool switchTo = !page->flapClosed;
        // The picture and the words show the feed the switch would make.
        const QString question =
            OtherFeedMismatch(page->envelopeName, printer, page->uprightMm, page->otherFeedMm,
                              page->flapClosed) +
            u"\n\n"_s + Module1::FeedAdvice(page->envelopeSize, switchTo, page->senderSide) +
            u"\n\nこのプリンターの「封筒の差し込み」を「%1」に切り替えて印刷しますか？"_s.arg(
                FeedName(switchTo));
        if (MsgBox(question, vbYesNo | vbQuestion,
                   Module1::FeedPicture(page->envelopeSize, switchTo, page->senderSide)) != vbYes)
            return false;
        PrintSettings settings = Module1::GetSettings();
        settings.FlapClosed = switchTo;
        Module1::PutSettings(settings);
        QString problem;
        (void)Module1::StoreFlapClosed(printer, switchTo, problem);
        if (!problem.isEmpty())
            MsgBox(problem, vbExclamation);
        // The printable area of the page as it is now fed.
        if (const std::optional<Module1::EnvelopePage> switched =
                SidePage(side, page->envelopeSize, switchTo);
            switched && Check(printer, *switched).fit == PaperFit::Takes) {
            AskAboutInk(printer, page->envelopeName, TakeDriverSheet());
        }
        return true;
    }
    QString question = PaperMismatch(page->envelopeName, printer);
    const QString nearest = NearestSizesText(check.nearestMm);
    if (!nearest.isEmpty())
        question += u'\n' + nearest;
    question +=
        u"\n\n"_s + Module1::FeedAdvice(page->envelopeSize, page->flapClosed, page->senderSide);
    return MsgBox(question + u"\n\nこのまま印刷しますか？"_s, vbYesNo | vbQuestion,
                  Module1::FeedPicture(page->envelopeSize, page->flapClosed, page->senderSide)) ==
           vbYes;
}

QString PaperRefusal(const std::optional<Module1::EnvelopePage> &page)
{
    if (!page)
        return {};
    const QString printer = Printer.DeviceName();
    const PaperCheck check = Check(printer, *page);
    if (check.fit == PaperFit::Unknown && check.trouble == CupsTrouble::NoAnswer)
        return NoAnswer(printer);
    if (check.fit != PaperFit::DoesNotTake)
        return {};
    if (check.takesOtherFeed)
        return OtherFeedMismatch(page->envelopeName, printer, page->uprightMm, page->otherFeedMm,
                                 page->flapClosed) +
               u"印刷しませんでした。%1差し込むときは --flap %2 を付けて下さい。"_s.arg(
                   FeedName(!page->flapClosed), page->flapClosed ? u"open"_s : u"closed"_s);
    QString refusal = PaperMismatch(page->envelopeName, printer);
    refusal += NearestSizesText(check.nearestMm);
    return refusal +
           u"印刷しませんでした。このまま印刷するには --ignore-paper-size を付けて下さい。"_s;
}
