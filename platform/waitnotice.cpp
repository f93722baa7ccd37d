#include "platform/print/cups/waitnotice.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

// The notice the printing waits show: a box with the wait's text and a button to cancel, over
// the active window. Set before main runs (this file is linked whole, see CMakeLists.txt), so
// every program with windows has it and the command line, without QApplication, blocks.

namespace {

class ProgressNotice final : public WaitNotice
{
public:
    bool CanShow() const override
    {
        return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
               QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    std::unique_ptr<QObject> Show(const QString &text,
                                  const std::function<void()> &cancel) const override
    {
        auto notice = std::make_unique<QProgressDialog>(text, u"キャンセル"_s, 0, 0,
                                                        QApplication::activeWindow());
        notice->setWindowTitle(u"Emblaro"_s);
        notice->setWindowModality(Qt::ApplicationModal);
        notice->setMinimumDuration(0);
        notice->setAutoClose(false);
        notice->setAutoReset(false);
        QProgressDialog *const shown = notice.get();
        QObject::connect(shown, &QProgressDialog::canceled, shown, [shown, cancel] {
            cancel();
            shown->setLabelText(u"取り消しています…"_s);
        });
        notice->show();
        return notice;
    }
};

const ProgressNotice progressNotice;
[[maybe_unused]] const bool noticeSet = (SetWaitNotice(&progressNotice), true);

} // namespace
