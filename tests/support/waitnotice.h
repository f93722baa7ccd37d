#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

// Watches, while a wait runs its event loop, for the notice the wait shows, as a user would
// see it, and presses its cancel button when told to. Ticks() counts how often the event loop
// came round (every 50 ms while it runs).
class WaitNoticeWatch : public QObject
{
public:
    // `textPart`: what the notice's text must contain to count as seen.
    WaitNoticeWatch(const QString &textPart, bool pressCancel)
    {
        connect(&timer_, &QTimer::timeout, this, [this, textPart, pressCancel] {
            ++ticks_;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *wait = qobject_cast<QProgressDialog *>(w);
                if (seen_ || !wait || !wait->isVisible() || !wait->labelText().contains(textPart))
                    continue;
                seen_ = true;
                QPushButton *button = wait->findChild<QPushButton *>();
                if (button && pressCancel)
                    button->click();
            }
        });
        timer_.start(50);
    }
    bool Seen() const { return seen_; }
    int Ticks() const { return ticks_; }

private:
    QTimer timer_;
    bool seen_ = false;
    int ticks_ = 0;
};
