#include "platform/cups_wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

bool OnGuiThread()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void RunOffGuiThread(const QString &waitText,
                     const std::function<void(const std::atomic<bool> &cancel)> &work)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    const bool gui = OnGuiThread();
    std::thread worker([&] {
        try {
            work(cancel);
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
    });
    if (gui) {
        QEventLoop loop;
        // The loop looks at the worker every few milliseconds rather than being woken by it:
        // nothing of Qt is touched from the worker thread, which has no event loop of its own.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (done.load())
                loop.quit();
        });
        look.start(10);
        // Until the notice shows, the user's clicks and keys wait: a second print started
        // from the menu now would run inside this one.
        QTimer::singleShot(WaitNoticeDelayMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        std::unique_ptr<QProgressDialog> notice;
        if (!done.load()) {
            notice = std::make_unique<QProgressDialog>(waitText, u"キャンセル"_s, 0, 0,
                                                       QApplication::activeWindow());
            notice->setWindowTitle(u"Emblaro"_s);
            notice->setWindowModality(Qt::ApplicationModal);
            notice->setMinimumDuration(0);
            notice->setAutoClose(false);
            notice->setAutoReset(false);
            QObject::connect(notice.get(), &QProgressDialog::canceled, notice.get(), [&] {
                cancel.store(true);
                notice->setLabelText(u"取り消しています…"_s);
            });
            notice->show();
        }
        while (!done.load())
            loop.exec();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
