#include "data/csvvalues.h"

namespace {

constexpr char16_t Comma = u',';
constexpr char16_t Quote = u'"';
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';

bool IsLineEnd(char16_t c)
{
    return c == Cr || c == Lf;
}

// Most values are one run of text: give those a buffer of their exact size (a book of
// 100,000 entries holds 700,000 of them), and append only the rare second run.
void Append(QString &out, QStringView run)
{
    if (run.isEmpty())
        return;
    if (out.isNull())
        out = run.toString();
    else
        out.append(run);
}

} // namespace

CsvValueReader::CsvValueReader(QStringView text, int valuesPerRecord)
    : text_(text), valuesPerRecord_(valuesPerRecord)
{
    while (!text_.isEmpty() && text_.back() == u'\x1A')
        text_.chop(1);
}

bool CsvValueReader::atLineEnd() const
{
    return pos_ < text_.size() && IsLineEnd(text_[pos_].unicode());
}

void CsvValueReader::skipLineEnd()
{
    if (text_[pos_] == Cr && pos_ + 1 < text_.size() && text_[pos_ + 1] == Lf)
        ++pos_;
    ++pos_;
}

void CsvValueReader::countValue()
{
    if (valuesPerRecord_ > 0)
        column_ = (column_ + 1) % valuesPerRecord_;
}

bool CsvValueReader::next(Value &value)
{
    while (atLineStart_ && atLineEnd()) {
        skipLineEnd();
        if (valuesPerRecord_ > 0 && column_ != 0) {
            // A blank line inside a record.
            countValue();
            value = Value{QString()};
            return true;
        }
    }
    if (pos_ == text_.size()) {
        if (!emptyValueOwed_)
            return false;
        emptyValueOwed_ = false;
        countValue();
        value = Value{QString()};
        return true;
    }
    countValue();

    value.text = QString();
    if (text_[pos_] == Quote)
        readQuoted(value.text);
    readPlain(value.text);

    if (pos_ == text_.size()) {
        atLineStart_ = false;
    } else if (text_[pos_] == Comma) {
        ++pos_;
        atLineStart_ = false;
        emptyValueOwed_ = pos_ == text_.size();
    } else {
        skipLineEnd();
        atLineStart_ = true;
    }
    return true;
}

void CsvValueReader::readQuoted(QString &out)
{
    ++pos_;
    qsizetype start = pos_;
    while (pos_ < text_.size()) {
        const char16_t c = text_[pos_].unicode();
        if (c == Quote) {
            Append(out, text_.sliced(start, pos_ - start));
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == Quote) {
                // A doubled quote stands for one; the second one starts the next run.
                start = pos_;
                ++pos_;
                continue;
            }
            return;
        }
        ++pos_;
    }
    Append(out, text_.sliced(start, pos_ - start));
}

void CsvValueReader::readPlain(QString &out)
{
    const qsizetype start = pos_;
    while (pos_ < text_.size()) {
        const char16_t c = text_[pos_].unicode();
        if (c == Comma || IsLineEnd(c))
            break;
        ++pos_;
    }
    Append(out, text_.sliced(start, pos_ - start));
}
