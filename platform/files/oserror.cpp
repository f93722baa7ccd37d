/*
 * Words errno values as Japanese phrases without closing punctuation, to serve as the reason
 * within a message; LastSystemErrorText puts the current errno through the same table.
 */
#include "platform/files/oserror.h"

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return u"ディスクの空き容量が足りません"_s;
    case EDQUOT:
        return u"ディスクの使用量の上限に達しました"_s;
    case EACCES:
    case EPERM:
        return u"アクセスする権限がありません"_s;
    case EROFS:
        return u"書き込みのできないディスクです"_s;
    case ENOTDIR:
        return u"フォルダーではありません"_s;
    case EISDIR:
        return u"ファイルではなくフォルダーです"_s;
    case ENOENT:
        return u"ファイルまたはフォルダーが見つかりません"_s;
    case EEXIST:
        return u"同じ名前のファイルが既にあります"_s;
    case ELOOP:
        return u"リンクがたどれません"_s;
    case ENAMETOOLONG:
        return u"ファイル名が長すぎます"_s;
    case EFBIG:
        return u"ファイルが大きすぎます"_s;
    case EMFILE:
    case ENFILE:
        return u"開いているファイルが多すぎます"_s;
    case ENOMEM:
        return u"メモリーが足りません"_s;
    case EIO:
        return u"ディスクの読み書きでエラーが起きました"_s;
    case EBUSY:
    case ETXTBSY:
        return u"ファイルが使用中です"_s;
    case EAGAIN:
        return u"ファイルがすぐには使えません"_s;
    // Zero means no error number was left behind, so the text says the cause is unknown.
    case 0:
        return u"原因は不明です"_s;
    // The number stays in the text so that the cause can still be looked up: 22 gives 番号 22.
    default:
        return u"システムのエラー（番号 %1）"_s.arg(error);
    }
}

QString LastSystemErrorText()
{
    return SystemErrorText(errno);
}
