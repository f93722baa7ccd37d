#include "data/utf8text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#endif

namespace {

// How many bytes the character that begins with lead has; 0 when lead begins none.
int SequenceLength(unsigned lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Walks UTF-8 as characters, writing UTF-16 at out when Write is set. Returns the number of
// code units, and sets bad to the offset of the first byte that begins no well-formed
// character (or -1); on failure, what came before it has been written.
template <bool Write> qsizetype WalkUtf8(QByteArrayView bytes, char16_t *out, qsizetype &bad)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype units = 0;
    qsizetype i = 0;
    bad = -1;
    while (i < n) {
        // Eight ASCII bytes at once: text in any script has runs of them (digits, spaces,
        // separators, the names of a vCard's properties).
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                if constexpr (Write)
                    for (int k = 0; k < 8; ++k)
                        out[units + k] = char16_t(p[i + k]);
                units += 8;
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c < 0x80) {
            if constexpr (Write)
                out[units] = char16_t(c);
            ++units;
            ++i;
            continue;
        }
        // Three bytes, as kana and kanji take, told without the general walk below; the ones
        // after it too, as long as they are of three bytes (Japanese text has runs of them).
        // A lead of three bytes that begins no well-formed character is where it goes wrong.
        if ((c & 0xF0) == 0xE0) {
            do {
                const unsigned lead = p[i];
                if (n - i < 3 || (p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80) {
                    bad = i;
                    return units;
                }
                const char32_t cp =
                    ((lead & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
                if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    bad = i;
                    return units;
                }
                if constexpr (Write)
                    out[units] = char16_t(cp);
                ++units;
                i += 3;
            } while (i < n && (p[i] & 0xF0) == 0xE0);
            continue;
        }
        const int length = SequenceLength(c);
        if (length == 0 || n - i < length) {
            bad = i;
            return units;
        }
        static constexpr char32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
        char32_t cp = c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned t = p[i + k];
            if ((t & 0xC0) != 0x80) {
                bad = i;
                return units;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < Least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            bad = i;
            return units;
        }
        if (cp >= 0x10000) {
            if constexpr (Write) {
                out[units] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                out[units + 1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            units += 2;
        } else {
            if constexpr (Write)
                out[units] = char16_t(cp);
            ++units;
        }
        i += length;
    }
    return units;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define EMBLARO_UTF8_VECTORS 1

struct VectorTables
{
    __m128i firstHigh, firstLow, secondHigh, nibble, lastComplete;
};

struct VectorState
{
    __m128i error, previous, incomplete;
    int high;
};

// One block of sixteen bytes judged, the block before it in state.
__attribute__((target("ssse3"))) inline void VectorBlock(const VectorTables &t, VectorState &state,
                                                         __m128i input)
{
    const int mask = _mm_movemask_epi8(input);
    state.high |= mask;
    if (mask == 0) {
        state.error = _mm_or_si128(state.error, state.incomplete);
        state.incomplete = _mm_setzero_si128();
        state.previous = input;
        return;
    }
    const __m128i prev1 = _mm_alignr_epi8(input, state.previous, 15);
    const __m128i faults = _mm_and_si128(
        _mm_and_si128(
            _mm_shuffle_epi8(t.firstHigh, _mm_and_si128(_mm_srli_epi16(prev1, 4), t.nibble)),
            _mm_shuffle_epi8(t.firstLow, _mm_and_si128(prev1, t.nibble))),
        _mm_shuffle_epi8(t.secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), t.nibble)));
    // The third and fourth bytes of a character are continuation bytes too.
    const __m128i prev2 = _mm_alignr_epi8(input, state.previous, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, state.previous, 13);
    const __m128i continued =
        _mm_and_si128(_mm_or_si128(_mm_subs_epu8(prev2, _mm_set1_epi8(char(0xE0 - 0x80))),
                                   _mm_subs_epu8(prev3, _mm_set1_epi8(char(0xF0 - 0x80)))),
                      _mm_set1_epi8(char(0x80)));
    state.error = _mm_or_si128(state.error, _mm_xor_si128(continued, faults));
    state.incomplete = _mm_subs_epu8(input, t.lastComplete);
    state.previous = input;
}

// Whether bytes are well-formed UTF-8 to their last byte, sixteen at a time by the lookup of
// nibbles into tables of the faults a pair of bytes can show (too short, too long, overlong,
// surrogate, past U+10FFFF, two continuation bytes where one is wanted), and whether any byte
// is beyond ASCII. The walk above judges the same bytes alike, a byte at a time.
__attribute__((target("ssse3"))) bool WellFormedVectors(QByteArrayView bytes, bool &beyondAscii)
{
    constexpr char TooShort = 1 << 0;
    constexpr char TooLong = 1 << 1;
    constexpr char Overlong3 = 1 << 2;
    constexpr char TooLarge = 1 << 3;
    constexpr char Surrogate = 1 << 4;
    constexpr char Overlong2 = 1 << 5;
    constexpr char TooLarge1000 = 1 << 6;
    constexpr char Overlong4 = 1 << 6;
    constexpr char TwoConts = char(1 << 7);
    constexpr char Carry = TooShort | TooLong | TwoConts;
    // By the high nibble of the first byte of a pair, its low nibble, the second's high one.
    const __m128i firstHigh = _mm_setr_epi8(
        TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TwoConts, TwoConts,
        TwoConts, TwoConts, TooShort | Overlong2, TooShort, TooShort | Overlong3 | Surrogate,
        TooShort | TooLarge | TooLarge1000 | Overlong4);
    const __m128i firstLow =
        _mm_setr_epi8(Carry | Overlong3 | Overlong2 | Overlong4, Carry | Overlong2, Carry, Carry,
                      Carry | TooLarge, Carry | TooLarge | TooLarge1000,
                      Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                      Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                      Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                      Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000 | Surrogate,
                      Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000);
    const __m128i secondHigh = _mm_setr_epi8(
        TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
        TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4,
        TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge,
        TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,
        TooLong | Overlong2 | TwoConts | Surrogate | TooLarge, TooShort, TooShort, TooShort,
        TooShort);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    // A lead byte this near the end of a block goes on into the next.
    const __m128i lastComplete = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               char(0xEF), char(0xDF), char(0xBF));
    VectorState state{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), 0};
    const VectorTables tables{firstHigh, firstLow, secondHigh, nibble, lastComplete};
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    // Text of another encoding (code page 932) shows a fault in its first characters beyond
    // ASCII: the faults are looked at every kilobyte, so that such text is not judged whole.
    for (int blocks = 0; end - p >= 16; p += 16) {
        VectorBlock(tables, state, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        if (++blocks == 64) {
            blocks = 0;
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(state.error, _mm_setzero_si128())) != 0xFFFF)
                return false;
        }
    }
    if (p < end) {
        // The last bytes, NULs after them: a character they cut off is too short.
        char last[16] = {};
        std::memcpy(last, p, std::size_t(end - p));
        VectorBlock(tables, state, _mm_loadu_si128(reinterpret_cast<const __m128i *>(last)));
    }
    const __m128i error = _mm_or_si128(state.error, state.incomplete);
    beyondAscii = state.high != 0;
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

bool HasVectors()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// How many bytes at the end of bytes are a character cut off there: a lead byte and the
// continuation bytes after it, fewer than it begins; 0 for none.
qsizetype CutOffTail(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype k = n - 1;
    while (k >= 0 && k > n - 4 && (p[k] & 0xC0) == 0x80)
        --k;
    if (k < 0)
        return 0;
    const int length = SequenceLength(p[k]);
    return length >= 2 && k + length > n ? n - k : 0;
}

} // namespace

qsizetype Utf8ToUtf16Into(QByteArrayView bytes, char16_t *out, qsizetype &bad)
{
    return WalkUtf8<true>(bytes, out, bad);
}

qsizetype FirstBadUtf8(QByteArrayView bytes)
{
    qsizetype bad = -1;
    WalkUtf8<false>(bytes, nullptr, bad);
    return bad;
}

void Utf8Scan::feed(QByteArrayView bytes)
{
    // An empty piece changes nothing (and may have no bytes to point at).
    if (!wellFormed_ || bytes.isEmpty())
        return;
    if (pendingSize_ > 0) {
        // Complete the character the last piece cut off, and judge it whole.
        const int length = SequenceLength(pending_[0]);
        const qsizetype more = std::min<qsizetype>(length - pendingSize_, bytes.size());
        std::memcpy(pending_ + pendingSize_, bytes.data(), std::size_t(more));
        pendingSize_ += int(more);
        bytes = bytes.sliced(more);
        if (pendingSize_ < length)
            return;
        pendingSize_ = 0;
        if (FirstBadUtf8(QByteArrayView(pending_, length)) >= 0) {
            wellFormed_ = false;
            return;
        }
    }
#if defined(EMBLARO_UTF8_VECTORS)
    // Most pieces are well-formed to a character the piece's end may cut off: told sixteen
    // bytes at a time. Any other piece is walked, which finds where it goes wrong.
    if (HasVectors()) {
        const qsizetype tail = CutOffTail(bytes);
        bool beyond = false;
        if (WellFormedVectors(bytes.first(bytes.size() - tail), beyond)) {
            beyondAscii_ = beyondAscii_ || beyond || tail > 0;
            std::memcpy(pending_, bytes.data() + bytes.size() - tail, std::size_t(tail));
            pendingSize_ = int(tail);
            return;
        }
    }
#endif
    qsizetype bad = -1;
    const qsizetype units = WalkUtf8<false>(bytes, nullptr, bad);
    const qsizetype good = bad < 0 ? bytes.size() : bad;
    // Fewer units than bytes: some character took more than one byte. (A four-byte character
    // is two units, still fewer than its bytes.)
    if (units < good)
        beyondAscii_ = true;
    if (bad < 0)
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const int length = SequenceLength(p[bad]);
    const qsizetype rest = bytes.size() - bad;
    const bool cutOff = length > 0 && rest < length &&
                        std::all_of(p + bad + 1, p + bytes.size(),
                                    [](unsigned char t) { return (t & 0xC0) == 0x80; });
    if (!cutOff) {
        wellFormed_ = false;
        return;
    }
    beyondAscii_ = true;
    std::memcpy(pending_, p + bad, std::size_t(rest));
    pendingSize_ = int(rest);
}
