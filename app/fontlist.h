#pragma once

#include <QObject>

class Form1;
class ListBox;

// The vertical font list List2 at the far right of the window: a single click tries a face on
// the preview, a double click settles on it and closes the list.
class FontList : public QObject
{
    Q_OBJECT
public:
    explicit FontList(Form1 &form);

    // Start-up: the printer's font names that begin with "@", in the printer's order, when
    // the printer's current font is a Japanese one.
    void Fill();
    // The Click of mnuSelectFontName.
    void OpenOrClose();
    void List2_Click();
    void List2_DblClick();

    ListBox *List2 = nullptr;

private:
    Form1 &form_;
};
