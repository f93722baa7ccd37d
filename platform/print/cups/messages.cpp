/*
 * Chooses the Japanese text a user sees for a failed or troubled print. CupsTroubleMessage builds
 * a whole sentence naming the printer and, for Refused alone, calls IppStatusText to fill in the
 * cause. CupsReasonText works apart from them, on a table of its own. Both lookups scan a constant
 * table from the top and return the first match, but they differ on a miss: an unlisted status
 * still gives a text with its number, an unlisted reason gives an empty string. Nothing is kept
 * between calls, so they may come in any order.
 */
#include "platform/print/cups/messages.h"

#include <cups/ipp.h>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace {

struct StatusWords
{
    ipp_status_t status;
    const char16_t *text;
};

// The texts carry no closing full stop, because CupsTroubleMessage puts them in brackets in the
// middle of its own sentence. Codes without a row here fall through to the numbered text in
// IppStatusText.
const StatusWords Statuses[] = {
    {IPP_STATUS_ERROR_BAD_REQUEST, u"印刷の要求が正しくありません"},
    {IPP_STATUS_ERROR_FORBIDDEN, u"このプリンターに印刷する権限がありません"},
    {IPP_STATUS_ERROR_NOT_AUTHENTICATED, u"このプリンターに印刷するには認証が必要です"},
    {IPP_STATUS_ERROR_NOT_AUTHORIZED, u"このプリンターに印刷する権限がありません"},
    {IPP_STATUS_ERROR_NOT_POSSIBLE, u"このプリンターでは印刷できない要求です"},
    {IPP_STATUS_ERROR_TIMEOUT, u"印刷システムの応答が時間内にありませんでした"},
    {IPP_STATUS_ERROR_NOT_FOUND, u"プリンターが見つかりません"},
    {IPP_STATUS_ERROR_GONE, u"プリンターは削除されました"},
    {IPP_STATUS_ERROR_REQUEST_ENTITY, u"印刷するデータが大きすぎます"},
    {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, u"プリンターが PDF を受け付けません"},
    {IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, u"プリンターが印刷の設定を受け付けません"},
    {IPP_STATUS_ERROR_CONFLICTING, u"印刷の設定が互いに矛盾しています"},
    {IPP_STATUS_ERROR_INTERNAL, u"印刷システムの内部でエラーが起きました"},
    {IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED, u"印刷システムがこの操作に対応していません"},
    {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, u"印刷システムに接続できません"},
    {IPP_STATUS_ERROR_DEVICE, u"プリンターの装置でエラーが起きました"},
    {IPP_STATUS_ERROR_TEMPORARY,
     u"一時的なエラーが起きました。しばらくしてからもう一度印刷して下さい"},
    {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, u"プリンターがジョブを受け付けていません"},
    {IPP_STATUS_ERROR_BUSY, u"プリンターが使用中です"},
    {IPP_STATUS_ERROR_JOB_CANCELED, u"ジョブは取り消されました"},
    {IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED, u"認証が取り消されました"},
    {IPP_STATUS_ERROR_CUPS_PKI, u"印刷システムとの暗号化通信に失敗しました"},
};

struct ReasonWords
{
    const char *keyword;
    const char16_t *text;
};

// Several keywords may share one text, but a keyword given twice would only ever show its first
// row.
const ReasonWords Reasons[] = {
    // The job's reasons.
    {"job-canceled-by-user", u"ジョブは取り消されました"},
    {"job-canceled-by-operator", u"ジョブは管理者が取り消しました"},
    {"job-canceled-at-device", u"ジョブはプリンターで取り消されました"},
    {"aborted-by-system", u"印刷システムがジョブを中止しました"},
    {"job-aborted-by-system", u"印刷システムがジョブを中止しました"},
    {"document-format-error", u"印刷データを変換できませんでした"},
    {"document-unprintable-error", u"印刷データを変換できませんでした"},
    {"unsupported-document-format", u"プリンターがこの形式のデータを受け付けません"},
    {"unsupported-compression", u"プリンターがこの圧縮形式を受け付けません"},
    {"job-completed-with-errors", u"印刷中にエラーが起きました"},
    {"job-completed-with-warnings", u"警告付きで印刷を終えました"},
    {"job-data-insufficient", u"印刷データが届きませんでした"},
    {"job-hold-until-specified", u"ジョブは保留されています"},
    {"job-held-for-review", u"ジョブは確認待ちで保留されています"},
    {"job-password-wait", u"ジョブはパスワード待ちです"},
    {"cups-held-for-authentication", u"ジョブは認証待ちです"},
    {"printer-stopped", u"プリンターが停止しています"},
    {"printer-stopped-partly", u"プリンターの一部が停止しています"},
    {"resources-are-not-ready", u"プリンターの準備ができていません"},
    {"queued-in-device", u"プリンター本体で順番を待っています"},
    {"job-fetchable", u"プリンターがジョブを取りに来るのを待っています"},
    // The printer's reasons.
    {"media-empty", u"用紙がありません"},
    {"media-needed", u"用紙をセットして下さい"},
    {"media-jam", u"紙詰まりです"},
    {"media-low", u"用紙が残り少なくなっています"},
    {"input-tray-missing", u"給紙トレイがありません"},
    {"output-tray-missing", u"排紙トレイがありません"},
    {"output-area-full", u"排紙トレイがいっぱいです"},
    {"toner-empty", u"トナーがありません"},
    {"toner-low", u"トナーが残り少なくなっています"},
    {"marker-supply-empty", u"インクまたはトナーがありません"},
    {"marker-supply-low", u"インクまたはトナーが残り少なくなっています"},
    {"marker-waste-full", u"廃インクまたは廃トナーがいっぱいです"},
    {"door-open", u"プリンターの扉が開いています"},
    {"cover-open", u"プリンターのカバーが開いています"},
    {"interlock-open", u"プリンターのカバーが開いています"},
    {"offline", u"プリンターがオフラインです"},
    {"shutdown", u"プリンターの電源が切れています"},
    {"timed-out", u"プリンターが応答しません"},
    {"connecting-to-device", u"プリンターに接続しています"},
    {"paused", u"プリンターは一時停止中です"},
    {"moving-to-paused", u"プリンターは一時停止しようとしています"},
    {"spool-area-full", u"印刷システムの保存領域がいっぱいです"},
    {"cups-missing-filter", u"プリンターのドライバーに必要なフィルターがありません"},
    {"cups-insecure-filter", u"プリンターのドライバーのフィルターが安全でないため使えません"},
    {"cups-waiting-for-job-completed", u"プリンターが印刷を終えるのを待っています"},
    {"other", u"プリンターでエラーが起きました"},
};

} // namespace

QString IppStatusText(int status)
{
    for (const StatusWords &words : Statuses) {
        if (words.status == status)
            return QString::fromUtf16(words.text);
    }
    // The code is written in hexadecimal, padded with zeros to at least four digits: an unlisted
    // status of 1291 reads 0x050b.
    return u"印刷システムがエラー（コード 0x%1）を返しました"_s.arg(status, 4, 16, QChar(u'0'));
}

QString CupsReasonText(const QByteArray &keyword)
{
    // "-error", "-warning" and "-report" only say how serious the same reason is.
    QByteArray bare = keyword;
    // Each suffix includes its hyphen, so what remains is the plain keyword: "media-empty-error"
    // has 17 characters, loses 6 and is looked up as "media-empty".
    for (const char *suffix : {"-error", "-warning", "-report"}) {
        if (bare.endsWith(suffix)) {
            bare.chop(qsizetype(qstrlen(suffix)));
            // At most one suffix comes off, and the loop must not go on testing the shortened
            // keyword.
            break;
        }
    }
    for (const ReasonWords &words : Reasons) {
        // The whole keyword is compared, not a prefix, so "printer-stopped-partly" is not caught
        // by the earlier "printer-stopped" row.
        if (bare == words.keyword)
            return QString::fromUtf16(words.text);
    }
    // A caller has to test for the empty result before building a sentence around it.
    return {};
}

// `ippStatus` is read only for Refused and `seconds` only for NoAnswer, so the defaults of 0 do
// for the other kinds.
QString CupsTroubleMessage(CupsTrouble trouble, const QString &printer, int ippStatus, int seconds)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // CupsTrouble value that has no sentence here.
    switch (trouble) {
    case CupsTrouble::Unreachable:
        return u"プリンター「%1」に印刷できません（印刷システムに接続できません）。"_s.arg(printer);
    case CupsTrouble::NoAnswer:
        // Submitting passes its timeout rounded up to whole seconds, so 2500 ms is told as 3.
        return u"プリンター「%1」に印刷できません（印刷システムが %2 秒待っても応答しません）。"_s
            .arg(printer)
            .arg(seconds);
    case CupsTrouble::PrinterGone:
        return u"プリンター「%1」が見つかりません（削除されたか、名前が変わった可能性があります）。"_s
            .arg(printer);
    case CupsTrouble::NotAccepting:
        return u"プリンター「%1」に印刷できません（プリンターがジョブを受け付けていません）。"_s
            .arg(printer);
    case CupsTrouble::Refused:
        // Both strings go in with one arg call, so a "%2" inside a printer's name is not taken for
        // a placeholder.
        return u"プリンター「%1」に印刷できません（%2）。"_s.arg(printer, IppStatusText(ippStatus));
    case CupsTrouble::Cancelled:
        return u"プリンター「%1」への印刷を取り消しました。"_s.arg(printer);
    case CupsTrouble::DataUnreadable:
        return u"プリンター「%1」に印刷できません（印刷するデータを読み込めません）。"_s.arg(
            printer);
    }
    // Reached only by a value that matches no case above.
    return u"プリンター「%1」に印刷できません（理由は不明です）。"_s.arg(printer);
}
