#pragma once

#include "platform/gdi.h"
#include "platform/type/textrender.h"

#include <QImage>
#include <QString>
#include <QWidget>

// The preview picture box. What is drawn on it persists in an image of the box's own (drawing
// outlives repaints), kept at the screen's device pixel ratio so it is crisp on high-DPI screens.
//
// ScaleMode, CurrentX, CurrentY and the font fields are plain values, read when the box draws
// or measures: 1 twips, 3 pixels, 6 millimetres of the box. Print draws with the font selected
// into hDC(); at first that is the box's own font (FontName, FontSize, FontBold), and it is again
// once the own font's handle is selected back.
class PictureBox : public QWidget, public DeviceContext
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    ~PictureBox() override;

    int ScaleMode = 1;
    float CurrentX = 0;
    float CurrentY = 0;
    QString FontName;   // the box's own face, "ＭＳ 明朝" at first
    float FontSize = 9; // points
    bool FontBold = false;

    // Extents in twips of the parent, with the screen's twips per pixel.
    void Move(float left, float top, float width, float height);
    // Picture set to an empty picture: everything drawn so far is erased.
    void SetEmptyPicture();
    // Clears the drawing and sets CurrentX and CurrentY to 0.
    void Cls();

    // Draws the text with the selected font, its anchor at CurrentX, CurrentY (the cell's
    // top-left corner at escapement 0; the run is turned about it otherwise), then moves to the
    // start of the next line, as a picture box does. `dash` is the rule for its dashes.
    void Print(const QString &text, const DashRule &dash = {});
    // A straight line from (X1, Y1) to (X2, Y2), in ScaleMode units, `width` of them thick but
    // never thinner than a pixel, so that a hairline of the paper still shows; cut square at its
    // ends, in `colour`.
    void Line(float X1, float Y1, float X2, float Y2, double width, QRgb colour);
    // Length of the text in the box's own font, in ScaleMode units.
    float TextWidth(const QString &text) const;

    HDC hDC();
    HGDIOBJ SelectedFont() const override;
    void SetSelectedFont(HGDIOBJ font) override;
    HGDIOBJ OwnFontHandle() const;

    // The persistent drawing, for tests: logical size times the device pixel ratio.
    QImage Image() const;
    // Box units per logical pixel for the current ScaleMode.
    double UnitsPerPixel() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Private;
    Private *d_;
};
