// Writes the code page 932 decoding table as C++ source, asked of the platform's converter one
// character at a time: every single byte, and every pair that begins with a byte that is no
// character alone. Run at build time, so that no run of the program pays for the 16,000 and
// more conversions (a few milliseconds, longer than reading a book of a thousand entries).
#include "data/ansitable.h"
#include "platform/files/ansi.h"
#include "platform/files/safefile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char16_t Invalid = AnsiTable::Invalid;

char16_t DecodeOne(const char *bytes, qsizetype size)
{
    return AnsiCharacter(QByteArrayView(bytes, size)).value_or(Invalid);
}

void AppendUnits(std::string &out, const std::vector<char16_t> &units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%04X,", unsigned(units[i]));
        out += number;
        out += (i % 12 == 11) ? '\n' : ' ';
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::vector<char16_t> single(256), pair(65536, Invalid);
    std::vector<bool> lead(256, false);
    for (int b = 0; b < 256; ++b) {
        const char one = char(b);
        single[std::size_t(b)] = DecodeOne(&one, 1);
        if (single[std::size_t(b)] != Invalid)
            continue;
        // A byte that is no character alone may begin a double-byte one.
        for (int t = 0; t < 256; ++t) {
            const char two[2] = {char(b), char(t)};
            const char16_t c = DecodeOne(two, 2);
            pair[std::size_t(b * 256 + t)] = c;
            if (c != Invalid)
                lead[std::size_t(b)] = true;
        }
    }
    std::string out = "// Made by ansitablegen from the platform's code page 932 converter.\n{{\n";
    AppendUnits(out, single);
    out += "}, {\n";
    for (int b = 0; b < 256; ++b)
        out += lead[std::size_t(b)] ? (b % 16 == 15 ? "true,\n" : "true, ")
                                    : (b % 16 == 15 ? "false,\n" : "false, ");
    out += "}, {\n";
    AppendUnits(out, pair);
    out += "}}\n";

    // In place as one step, so that a build stopped half-way leaves no table cut short for
    // the next one to take.
    const SafeFileReplace written =
        ReplaceRegularFile(QString::fromLocal8Bit(argv[1]), QByteArrayView(out.data(), out.size()));
    if (!written.ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], written.reason.toUtf8().constData());
        return 1;
    }
    return 0;
}
