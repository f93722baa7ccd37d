#pragma once

#include "envelope/geometry.h"
#include "envelope/postcardsender.h"

#include <QRgb>
#include <array>
#include <cstddef>
#include <functional>

namespace Module1 {

// A row of a card's seven postal frames: the row's top, a frame's height and width, and each
// frame's near edge from the card's right edge, the first digit's frame first. Millimetres.
struct PostalFrameRow
{
    float top;
    float height;
    float width;
    std::array<float, 7> nearFromRight;
};

// The frames Japan Post prints for the addressee's code.
constexpr PostalFrameRow AddresseeFrameRow{PostcardFrameTop, PostcardFrameHeight,
                                           PostcardFrameWidth, PostcardFrames};

// How a row's outlines are drawn: the first `heavyFrames` frames, and the hyphen after them
// when there is one, `heavyMm` thick, the others `thinMm`.
struct FramePen
{
    std::size_t heavyFrames;
    float heavyMm;
    float thinMm;
    bool hyphen;
};

// Draws one straight line, cut square: its ends down the card from its top edge and across it
// from its right edge, in mm, and its width. Each drawing puts it where its own page or box is.
using FrameLine = std::function<void(float down1, float fromRight1, float down2, float fromRight2,
                                     float widthMm)>;

// The outlines of the row's frames, each drawn wholly outside its frame so that the lines'
// inside edges are the frame's own, but for one line on the edge two touching frames share;
// the hyphen halfway down the frames, in the middle of the paper between the last heavy
// frame's line and the next frame's.
void DrawPostalFrames(const PostalFrameRow &row, const FramePen &pen, const FrameLine &line);

// The row the sender's code goes into on a card of `kind`: a 私製はがき's stands where a
// 通常はがき has its frames.
PostalFrameRow SenderFrameRow(PostcardKind kind);

// Japan Post's vermilion, in which the frames of a blank card are printed.
constexpr QRgb PostalFrameColour = qRgb(230, 0, 18);

// The frames a blank card is given when they are asked for: the addressee's, the upper three
// and the hyphen 0.5 mm thick and the lower four 0.3 mm, and the sender's where a 通常はがき has
// them, 0.3 mm. The print and the preview draw them through the same routine.
void DrawBlankCardFrames(const FrameLine &line);

} // namespace Module1
