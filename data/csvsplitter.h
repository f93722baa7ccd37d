#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The bytes of an address book file split into values, for both of its readers: the one of
// seven values to a record and the one of a row per entry under a header row. Fed the file in
// any pieces (down to one byte at a time), it hands each value's bytes, without their quotes, to
// the reader (the Sink), which decodes them and decides what they make.
//
// - A value ends at a comma or at a line end outside quotes (CR LF, LF or a lone CR).
// - A value that begins with a double quote runs to the next lone double quote and may hold
//   commas and line ends; "" inside it is one double quote. Text after the closing quote, up
//   to the next separator, is kept.
// - A line end where a line begins is a blank line: the Sink is told, and it holds no value.
// - The UTF-8 byte-order mark at the start is no part of any value; the Sink is told whether
//   it was there before the first value begins.
// - 0x1A bytes at the very end of the file (the end-of-file mark of old editors) are not read.
//
// The Sink provides:
//   bool stopped() const;                  // no more values are wanted (a refusal)
//   void encoding(bool mark);              // once, before any value: the mark was there
//   void blankLine(qsizetype line);        // a line end where a line begins, at line
//   void value(QByteArrayView bytes, qsizetype line, CsvValueEnd end); // a value ends
//   static constexpr bool TakesLines;      // reads lines of plain values itself:
//   const char *line(const char *p, const char *end, qsizetype line);
// At the start of a line that is not blank, a sink that takes lines may read the line from p
// at once, taking its values as they would be handed over one by one: it returns where the
// line's line end stands (before end), or null to have the line read value by value. Every
// line it does not read (quotes, a line over two pieces, anything it would refuse) comes value
// by value.
enum class CsvValueEnd {
    Comma,
    LineEnd,
    FileEnd,         // the file ended after the value
    FileEndInQuotes, // the file ended inside the value's quotes
};

#if defined(__SSE2__)
// Which of the sixteen bytes from p are a comma, a CR or an LF: bit i for p[i].
inline unsigned CsvSeparatorMask(const char *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
}
#endif

// The first comma, CR or LF from p on, or end. Most values are a few bytes long, so they are
// looked at sixteen bytes at a time: one test a value instead of one a byte.
inline const char *CsvPlainEnd(const char *p, const char *const end)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
        if (const unsigned hits = CsvSeparatorMask(p); hits != 0)
            return p + __builtin_ctz(hits);
#endif
    while (p < end && *p != ',' && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

template <typename Sink> class CsvSplitter
{
public:
    explicit CsvSplitter(Sink &sink) : sink_(sink) {}

    void feed(QByteArrayView bytes)
    {
        if (!encodingKnown_) {
            // The mark may come split over several pieces; until three bytes are in (or they
            // stop matching it) the first bytes wait here.
            const qsizetype more = std::min<qsizetype>(Mark.size() - head_.size(), bytes.size());
            head_.append(bytes.first(more));
            bytes = bytes.sliced(more);
            if (head_.size() < Mark.size() && Mark.startsWith(head_))
                return;
            knowEncoding();
        }
        feedText(bytes);
    }

    // The file has ended: the value being read, if any, ends with it.
    void finish()
    {
        if (!encodingKnown_)
            knowEncoding(); // fewer than three bytes, all of them the beginning of the mark
        if (sink_.stopped())
            return;
        switch (state_) {
        case State::LineStart:
            break;
        case State::ValueStart:
            // A comma at the very end: one more, empty, value.
            valueLine_ = line_;
            endValue(CsvValueEnd::FileEnd);
            break;
        case State::Quoted:
            endValue(CsvValueEnd::FileEndInQuotes);
            break;
        case State::Plain:
        case State::QuoteSeen:
            endValue(CsvValueEnd::FileEnd);
            break;
        }
    }

private:
    enum class State {
        LineStart,  // at the start of a line: a line end here is a blank line
        ValueStart, // after a comma: whatever comes begins a value, even a line end
        Plain,      // in a value without quotes, or after a value's closing quote
        Quoted,     // inside quotes
        QuoteSeen,  // just after a quote inside quotes: a second one, or the closing one
    };
    static constexpr QByteArrayView Mark{"\xEF\xBB\xBF", 3};

    void endValue(CsvValueEnd end) { endValue(value_, end); }

    void endValue(QByteArrayView bytes, CsvValueEnd end)
    {
        sink_.value(bytes, valueLine_, end);
        value_.clear();
    }

    void knowEncoding()
    {
        encodingKnown_ = true;
        const bool mark = QByteArrayView(head_) == Mark;
        sink_.encoding(mark);
        if (!mark)
            feedText(head_);
        head_ = QByteArray();
    }

    void feedText(QByteArrayView bytes)
    {
        // 0x1A bytes are held back until something else follows them: at the end of the file
        // they are the end-of-file mark, and are not read.
        qsizetype text = bytes.size();
        while (text > 0 && bytes[text - 1] == '\x1A')
            --text;
        if (text == 0) {
            heldEof_ += bytes.size();
            return;
        }
        // Held bytes followed by more text are ordinary characters.
        static const QByteArray Eofs(4096, '\x1A');
        while (heldEof_ > 0 && !sink_.stopped()) {
            const qsizetype n = std::min(heldEof_, Eofs.size());
            feedBody(QByteArrayView(Eofs).first(n));
            heldEof_ -= n;
        }
        feedBody(bytes.first(text));
        heldEof_ = bytes.size() - text;
    }

    void lineEnd(char c)
    {
        // CR LF is one line end, whether or not the two come in the same piece.
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            return;
        }
        ++line_;
        afterCr_ = c == '\r';
    }

    // Values without quotes, from p on: most of a book is made of them. One after another on a
    // line, and from one line to the next, they are read here without going back to the states
    // between them. Returns where reading stopped: the end of the piece, or a place that needs
    // the states (a quote, a blank line, the reader stopping).
    const char *plainValues(const char *p, const char *const end)
    {
        for (;;) {
            const char *const stop = CsvPlainEnd(p, end);
            if (stop != p)
                afterCr_ = false;
            if (stop == end) {
                value_.append(p, std::size_t(stop - p));
                return stop;
            }
            // A value whose bytes all lie in this piece is handed over where it stands; one
            // begun in an earlier piece, or in quotes, is completed where it is kept.
            QByteArrayView whole(p, stop - p);
            if (!value_.empty()) {
                value_.append(p, std::size_t(stop - p));
                whole = value_;
            }
            p = stop;
            const char separator = *p++;
            if (separator == ',') {
                afterCr_ = false;
                state_ = State::ValueStart;
                endValue(whole, CsvValueEnd::Comma);
            } else {
                lineEnd(separator);
                state_ = State::LineStart;
                endValue(whole, CsvValueEnd::LineEnd);
                // The LF of a CR LF ends no further line.
                if (separator == '\r' && p != end && *p == '\n')
                    lineEnd(*p++);
                // The next line may be one the sink reads itself.
                if constexpr (Sink::TakesLines)
                    return p;
            }
            // A line end here is a blank line (or, after a comma, an empty value): the states
            // tell which.
            if (p == end || *p == '"' || *p == '\r' || *p == '\n' || sink_.stopped())
                return p;
            valueLine_ = line_;
            state_ = State::Plain;
        }
    }

    void feedBody(QByteArrayView bytes)
    {
        const char *p = bytes.data();
        const char *const end = p + bytes.size();
        while (p < end && !sink_.stopped()) {
            switch (state_) {
            case State::LineStart:
                if (*p == '\r' || *p == '\n') {
                    if (!(*p == '\n' && afterCr_))
                        sink_.blankLine(line_);
                    lineEnd(*p++);
                    break;
                }
                if constexpr (Sink::TakesLines) {
                    if (const char *const lineEndAt = sink_.line(p, end, line_)) {
                        afterCr_ = false;
                        p = lineEndAt;
                        const char c = *p++;
                        lineEnd(c);
                        // The LF of a CR LF ends no further line.
                        if (c == '\r' && p != end && *p == '\n')
                            lineEnd(*p++);
                        break;
                    }
                }
                [[fallthrough]];
            case State::ValueStart:
                valueLine_ = line_;
                if (*p == '"') {
                    state_ = State::Quoted;
                    afterCr_ = false;
                    ++p;
                } else {
                    state_ = State::Plain;
                }
                break;
            case State::Plain:
                p = plainValues(p, end);
                break;
            case State::Quoted: {
                // Line ends inside quotes are part of the value, but still lines of the file.
                const char *stop = p;
                for (; stop < end && *stop != '"'; ++stop) {
                    if (*stop == '\r' || *stop == '\n')
                        lineEnd(*stop);
                    else
                        afterCr_ = false;
                }
                value_.append(p, std::size_t(stop - p));
                p = stop;
                if (p == end)
                    break;
                ++p;
                afterCr_ = false;
                state_ = State::QuoteSeen;
                break;
            }
            case State::QuoteSeen:
                if (*p == '"') {
                    // A doubled quote stands for one.
                    value_ += '"';
                    ++p;
                    state_ = State::Quoted;
                } else {
                    // The closing quote: what follows up to the separator is kept.
                    state_ = State::Plain;
                }
                break;
            }
        }
    }

    Sink &sink_;
    QByteArray head_; // the first bytes, until it is known whether they are the mark
    bool encodingKnown_ = false;
    qsizetype heldEof_ = 0; // 0x1A bytes at the end of the pieces so far, not yet read
    State state_ = State::LineStart;
    bool afterCr_ = false; // the last byte was a CR, so an LF now ends no further line
    qsizetype line_ = 1;
    qsizetype valueLine_ = 0;
    std::string value_; // the bytes of the value being read, without its quotes
};
