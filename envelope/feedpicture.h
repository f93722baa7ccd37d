#pragma once

#include <QImage>
#include <QString>

namespace Module1 {

// How to put the envelope into the printer, drawn: the envelope upright as the sheet is fed,
// the edge that is the top of our page marked, the flap where the chosen feed puts it (opened
// out above the fold, or folded shut behind the face), and which side faces the print. One
// picture, the same wherever it is shown: the paper question, the 印刷位置補正 panel and the
// README. A postcard is drawn as the card alone, its top edge marked. `heightPx` is the picture's
// height; its width follows the envelope.
QImage FeedPicture(float envelopeSize, bool flapClosed, bool senderSide, int heightPx = 260);

// What the picture shows, in words, and that printers differ in which edge they take first.
// A postcard's top is the edge with its postal frames, whatever the feed is set to.
QString FeedAdvice(float envelopeSize, bool flapClosed, bool senderSide);

} // namespace Module1
