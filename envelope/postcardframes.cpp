// A card's postal frames drawn as outlines: on the correction sheet to hold against a real card,
// and on a blank card that has none printed.
#include "envelope/postcardframes.h"

#include <QtGlobal>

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
// Where two frames touch, one line stands between them, on the edge they share: the far frame
// draws it, the near one leaves its own out.
void DrawOutline(float top, float bottom, float nearRight, float farRight, float widthMm,
                 bool sharesNear, bool sharesFar, const FrameLine &line)
{
    const float half = widthMm / 2;
    line(top - half, nearRight - widthMm, top - half, farRight + widthMm, widthMm);
    line(bottom + half, nearRight - widthMm, bottom + half, farRight + widthMm, widthMm);
    if (!sharesNear)
        line(top, nearRight - half, bottom, nearRight - half, widthMm);
    const float far = sharesFar ? farRight : farRight + half;
    line(top, far, bottom, far, widthMm);
}

// Whether a frame whose far edge is `far` touches the frame whose near edge is `near`.
bool Touch(float far, float near)
{
    return qAbs(far - near) < 0.01f;
}

} // namespace

void DrawPostalFrames(const PostalFrameRow &row, const FramePen &pen, const FrameLine &line)
{
    const float bottom = row.top + row.height;
    const auto &near = row.nearFromRight;
    for (std::size_t k = 0; k < near.size(); ++k) {
        // The first digit's frame is furthest from the right edge: the one before stands beyond
        // this one's far edge, the one after before its near edge.
        const bool sharesFar = k > 0 && Touch(near[k] + row.width, near[k - 1]);
        const bool sharesNear = k + 1 < near.size() && Touch(near[k + 1] + row.width, near[k]);
        DrawOutline(row.top, bottom, near[k], near[k] + row.width,
                    k < pen.heavyFrames ? pen.heavyMm : pen.thinMm, sharesNear, sharesFar, line);
    }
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
