#pragma once

#include <QString>
#include <functional>
#include <memory>

class QObject;

// The cancellable notice a wait on the GUI thread shows (RunOffGuiThread), made by the window
// layer: print output draws no window of its own.
class WaitNotice
{
public:
    virtual ~WaitNotice() = default;
    // True where a notice can be shown: on the thread of a program with windows.
    virtual bool CanShow() const = 0;
    // Shows `text` with a button to cancel, which calls `cancel`; the notice goes when the
    // returned object is destroyed.
    virtual std::unique_ptr<QObject> Show(const QString &text,
                                          const std::function<void()> &cancel) const = 0;
};

// The notice every wait shows from now on; it must outlive the waits. Without one (null), a
// wait shows nothing and simply blocks, as on the command line.
void SetWaitNotice(const WaitNotice *notice);
