#pragma once

#include <QGroupBox>

class PanelHost;
class QComboBox;
class QLabel;
class QPushButton;

// The printer panel: pick one of the installed printers, or type a name, and make it current.
class PrinterPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit PrinterPanel(PanelHost &form);

    // The Click of mnuFilePrinterSet: lists the installed printers and shows the panel.
    void Open();
    void Command1_Click(); // the printer's options
    void Command2_Click(); // store the name and make that printer current
    void Command3_Click(); // close without storing

    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

private:
    PanelHost &form_;
};
