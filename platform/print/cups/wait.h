#pragma once

#include <QString>
#include <atomic>
#include <functional>

// Runs `work` on a thread of its own and returns when it has finished, rethrowing what it
// threw. On the GUI thread the wait is a local event loop, so the window goes on repainting;
// after a short delay it shows `waitText` with a button to cancel, which raises the flag the
// work is given (the notice is the one SetWaitNotice set). Without a GUI (the command line) the
// call simply blocks. The work bounds its own time (CupsConnection gives up at its deadline),
// so the wait always ends.
void RunOffGuiThread(const QString &waitText,
                     const std::function<void(const std::atomic<bool> &cancel)> &work);

// How long the wait runs before the cancellable notice appears, in milliseconds.
inline constexpr int WaitNoticeDelayMs = 400;
