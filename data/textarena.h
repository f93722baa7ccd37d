#pragma once

#include <QString>
#include <cstddef>

// Many short texts kept in a few large blocks. A book of 100,000 entries holds 700,000 values
// and 100,000 row labels; as separate strings each would cost a heap block of its own (a
// header, the allocator's overhead and rounding) on top of its text. Here each text is a slice
// of a block: a QString whose data pointer points into the block and shares the block's
// reference count, so the text costs its code units and one NUL, and nothing more.
//
// This is safe because QString copies on write: a slice shares its block with the other slices
// and with the arena, so any change to one (append, replace, a non-const data(), assignment)
// first gives it a buffer of its own, and its neighbours never see the change. The block is
// freed when the last slice of it goes, whether or not the arena is still there.
//
// Each slice is followed by a NUL in the block, since QString::utf16() and the APIs that take
// a C string rely on the text being terminated.
class TextArena
{
public:
    TextArena() = default;
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;
    TextArena(TextArena &&other) noexcept;
    TextArena &operator=(TextArena &&other) noexcept;
    ~TextArena();

    // Where the next text of up to units code units may be written. The room (and one unit
    // more for the NUL) is there until take() or the next reserve().
    char16_t *reserve(qsizetype units);
    // The first units code units written at the reserved place, as a slice; a null QString
    // when units is 0. The NUL is written after them.
    QString take(qsizetype units);

    // Several texts written one after another at the reserved place (the room reserved counts
    // a NUL after each): made into slices at once, with one change of the block's count of
    // references instead of one for each. A text may also be the end of another one, sharing
    // its NUL. used: how many units of the room they take in all, NULs included.
    struct Part
    {
        QString *target; // set to the slice; a null QString when units is 0
        qsizetype at;    // from the reserved place
        qsizetype units;
    };
    void take(const Part *parts, std::size_t count, qsizetype used);

    // The part of text from the code unit at from to its end, sharing text's buffer when it
    // has one of its own (a copy otherwise); null when nothing is left.
    static QString Tail(const QString &text, qsizetype from);

private:
    // Blocks start small, so a book of three entries does not hold a large block, and grow to
    // a size at which the allocator hands them straight to the system.
    static constexpr qsizetype FirstBlockUnits = 512;
    static constexpr qsizetype LargestBlockUnits = 64 * 1024;

    // The block's reference count is raised for many slices at once, ahead of their taking
    // (one atomic change instead of one for each); those not yet handed out are taken off
    // again when the arena moves to another block or goes. The count is never below the
    // references really held.
    static constexpr int PrepaidReferences = 1024;
    void Prepay(int slices);
    void GiveBackPrepaid();

    QString block_; // the block being filled; its size is its whole room
    qsizetype used_ = 0;
    int prepaid_ = 0; // references of block_ counted for slices still to be taken
    qsizetype nextBlockUnits_ = FirstBlockUnits;
};
