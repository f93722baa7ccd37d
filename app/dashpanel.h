#pragma once

#include <QGroupBox>
#include <QString>

class PanelHost;
class QLabel;
class QLineEdit;
class QPushButton;

// The dash character panel: the one character that stands for every dash in vertical text.
class DashPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit DashPanel(PanelHost &form);

    // The Click of mnuSelectFutoBar while a book is open: closes an open panel, or opens it
    // with the stored character.
    void OpenOrClose();
    void Text1_Change();   // keeps the box to one character
    void Command5_Click(); // store the character and close

    QLabel *Label6 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command5 = nullptr;

    // The seven lines of Label6, four characters each: read as columns from the right they
    // ask the user to pick a dash and say the current one is shown below.
    static QString Prompt();
    // Without leading and trailing blanks; the ideographic space counts as a blank.
    static QString TrimBlanks(const QString &text);

private:
    PanelHost &form_;
};
