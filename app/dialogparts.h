#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Parts the program's own dialogs share, so they look and answer alike.

// A red, wrapping line telling what keeps the dialog's choice from going ahead.
QLabel *NewProblemLabel(QWidget *parent, const QString &objectName);

// The dialog's buttons at its lower right: the default one (accepts) and キャンセル (rejects).
QHBoxLayout *NewButtonRow(QDialog &dialog, const QString &caption, const QString &objectName,
                          QPushButton *&accept, QPushButton *&cancel);
