#pragma once

#include "app/form1.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh main window for one test: its own program folder (so redo.dat starts missing) and
// user configuration file (no recent books), no address book, and the platform's dialogs
// scripted so nothing modal is ever shown.
class FormFixture
{
public:
    FormFixture();
    ~FormFixture();

    Form1 &form() { return *form_; }
    QString folder() const { return dir_.path() + u'/'; }
    QString settingsPath() const { return folder() + QStringLiteral("redo.dat"); }

    // Shows the window and waits until it can be drawn and clicked.
    bool ShowAndWait();
    // Answers the open dialog with `path` (empty: cancel) and runs the open command.
    void Open(const QString &path);
    QImage Preview() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<Form1> form_;
};

// A file of tests/app/fixtures.
QString AppFixture(const QString &name);
// Writes a code page 932 book of `count` entries into `folder` and returns its path.
QString WriteBook(const QString &folder, int count);
