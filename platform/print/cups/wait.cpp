#include "platform/print/cups/wait.h"

#include "platform/print/cups/waitnotice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <exception>
#include <memory>
#include <thread>

namespace {

std::atomic<const WaitNotice *> noticeMaker{nullptr};

} // namespace

void SetWaitNotice(const WaitNotice *notice)
{
    noticeMaker.store(notice);
}

void RunOffGuiThread(const QString &waitText,
                     const std::function<void(const std::atomic<bool> &cancel)> &work)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    const WaitNotice *const maker = noticeMaker.load();
    const bool gui = maker && maker->CanShow();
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
        std::unique_ptr<QObject> notice;
        if (!done.load())
            notice = maker->Show(waitText, [&cancel] { cancel.store(true); });
        while (!done.load())
            loop.exec();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
