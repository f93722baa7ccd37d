#pragma once

#include <QGroupBox>

class PanelHost;
class QLabel;
class QLineEdit;
class QPushButton;

// The print-position correction panel: two shifts in millimetres, applied to printing only,
// beside the picture of how to feed the envelope on the current printer, and its words.
class PositionPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit PositionPanel(PanelHost &form);

    // The Click of mnuFilePrintHosei once the printer panel is closed: shows the stored shifts.
    void Open();
    void Command6_Click(); // store both shifts and close
    void Command7_Click(); // print the sheet the shifts are read from

    QLabel *Label7 = nullptr;
    QLineEdit *Text2 = nullptr; // ShiftDown
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Text3 = nullptr; // ShiftLeft
    QLabel *Label5 = nullptr;
    QPushButton *Command6 = nullptr;
    QLabel *Picture4 = nullptr;      // the feeding picture
    QLabel *Label6 = nullptr;        // what it shows, in words
    QPushButton *Command7 = nullptr; // 確認用紙を印刷

private:
    PanelHost &form_;
};
