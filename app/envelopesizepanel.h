#pragma once

#include <QGroupBox>
#include <array>

class PanelHost;
class QLabel;
class QPushButton;
class QRadioButton;

// The envelope size panel: four option buttons whose index is the EnvelopeSize value.
class EnvelopeSizePanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit EnvelopeSizePanel(PanelHost &form);

    // The Click of mnuSelectFutoSize while a book is open: selects the stored size and shows.
    void Open();
    void Command4_Click(); // store the size, close and redraw the preview

    std::array<QRadioButton *, 4> Option1{};
    QLabel *Label8 = nullptr;
    QPushButton *Command4 = nullptr;

private:
    void SelectNone();

    PanelHost &form_;
};
