#pragma once

#include "envelope/batchprint.h"
#include "envelope/geometry.h"

#include <QString>
#include <optional>

// Whether the current printer can take the page a print goes on, before anything is sent: a
// queue with neither the envelope's size nor a custom range that holds it would print on other
// paper, the address centimetres off. Drivers list envelopes by their face, fed with the flap
// closed; the check looks for the page fed either way. "PDF" takes any page; a scheduler that
// cannot be reached lets the print go on, which then reports why it failed.

// The page `side` prints on for `envelopeSize` fed as `flapClosed` says; nothing when that side
// prints no page there.
std::optional<Module1::EnvelopePage> SidePage(Module1::EnvelopeSide side, float envelopeSize,
                                              bool flapClosed = false);

// Makes the current printer's 「封筒の差し込み」 the one the settings print with.
void TakePrinterFlap();

// In the window: when the printer has the page only fed the other way, offers to switch this
// printer's 「封筒の差し込み」 and print (はい switches it, in the settings and the user's
// configuration); when it has neither, names its nearest sizes and asks whether to print
// anyway. A scheduler that does not answer is told. False when nothing is to be printed.
bool PaperAccepted(const std::optional<Module1::EnvelopePage> &page);

// On the command line: the refusal to print, naming the envelope, the printer and the option
// that would do (--flap, or --ignore-paper-size); empty when the printer takes the page. A
// scheduler that does not answer is a refusal too, with its own sentence.
QString PaperRefusal(const std::optional<Module1::EnvelopePage> &page);
