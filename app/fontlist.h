#pragma once

#include <QObject>

class Form1;
class ListBox;

// The vertical font list List2 at the far right of the window: a single click (or moving with
// the arrow keys) tries a face on the preview, a double click or Enter settles on it and closes
// the list, Esc closes it with the face last tried.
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
    // Esc: the list closes and the menu item is enabled again; nothing more is stored.
    void Close();

    ListBox *List2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Form1 &form_;
};
