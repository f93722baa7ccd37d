#pragma once

#include <cstdint>

class PictureBox;

namespace Module1 {

// The sender on the back of 長形 envelopes; the 角形 sizes have no sender side.
void PrintSender(std::int32_t n);
void PrintSenderPostalCode(std::int32_t n, float X, float Y);
void PreviewSender(PictureBox &box, std::int32_t n);

} // namespace Module1
