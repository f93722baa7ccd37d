#pragma once

#include "envelope/batchprint.h"
#include "envelope/geometry.h"

#include <QString>
#include <optional>

// Whether the current printer can take the page a print goes on, before anything is sent: a
// queue with neither the envelope's size nor a custom range that holds it would print on other
// paper, the address centimetres off. "PDF" takes any page; a scheduler that cannot be asked
// lets the print go on, which then reports why it failed.

// The page `side` prints on for `envelopeSize`; nothing when that side prints no page there.
std::optional<Module1::EnvelopePage> SidePage(Module1::EnvelopeSide side, float envelopeSize);

// In the window: asks the user whether to print anyway (はい) when the printer cannot take
// `page`. False when the user says no or cancels the wait for the printer's answer.
bool PaperAccepted(const std::optional<Module1::EnvelopePage> &page);

// On the command line: the refusal to print, naming the envelope, the printer and the option
// that overrides it; empty when the printer takes the page.
QString PaperRefusal(const std::optional<Module1::EnvelopePage> &page);
