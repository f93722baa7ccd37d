// A card's postal frames drawn as outlines: on the correction sheet to hold against a real card,
// and on a blank card that has none printed.
#include "envelope/postcardframes.h"

namespace Module1 {

namespace {

constexpr float HyphenLengthMm = 0.8f;

// Japan Post's ranges for a card's frames: 0.4–0.6 mm for the upper three and the hyphen,
// 0.2–0.4 mm for the others; the middle of each.
constexpr FramePen AddresseePen{3, 0.5f, 0.3f, true};
// The sender's frames have no room for a hyphen between their lines.
constexpr FramePen SenderPen{0, 0.3f, 0.3f, false};

// An outline drawn wholly outside a frame, so that its inside edges are the frame's own. The
// lines across the frame reach over the corners, which leaves none open where the lines meet.
void DrawOutline(float top, float bottom, float nearRight, float farRight, float widthMm,
                 const FrameLine &line)
{
    const float half = widthMm / 2;
    line(top - half, nearRight - widthMm, top - half, farRight + widthMm, widthMm);
    line(bottom + half, nearRight - widthMm, bottom + half, farRight + widthMm, widthMm);
    line(top, nearRight - half, bottom, nearRight - half, widthMm);
    line(top, farRight + half, bottom, farRight + half, widthMm);
}

} // namespace

void DrawPostalFrames(const PostalFrameRow &row, const FramePen &pen, const FrameLine &line)
{
    const float bottom = row.top + row.height;
    const auto &near = row.nearFromRight;
    for (std::size_t k = 0; k < near.size(); ++k)
        DrawOutline(row.top, bottom, near[k], near[k] + row.width,
                    k < pen.heavyFrames ? pen.heavyMm : pen.thinMm, line);
    if (!pen.hyphen || pen.heavyFrames == 0 || pen.heavyFrames >= near.size())
        return;
    const float gapFrom = near[pen.heavyFrames] + row.width + pen.thinMm;
    const float gapTo = near[pen.heavyFrames - 1] - pen.heavyMm;
    const float middle = (gapFrom + gapTo) / 2;
    const float down = row.top + row.height / 2;
    line(down, middle - HyphenLengthMm / 2, down, middle + HyphenLengthMm / 2, pen.heavyMm);
}

PostalFrameRow SenderFrameRow(PostcardKind kind)
{
    PostalFrameRow row{kind == PostcardKind::Nenga ? NengaSenderFrameTop : OrdinarySenderFrameTop,
                       SenderFrameHeight,
                       SenderFrameWidth,
                       {}};
    for (std::size_t k = 0; k < row.nearFromRight.size(); ++k)
        row.nearFromRight[k] = PostcardWidth - SenderFramesFromLeft[k] - SenderFrameWidth;
    return row;
}

void DrawBlankCardFrames(const FrameLine &line)
{
    DrawPostalFrames(AddresseeFrameRow, AddresseePen, line);
    DrawPostalFrames(SenderFrameRow(PostcardKind::Plain), SenderPen, line);
}

} // namespace Module1
