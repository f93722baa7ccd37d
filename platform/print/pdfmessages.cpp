#include "platform/print/pdfmessages.h"

using namespace Qt::Literals::StringLiterals;

QString PdfProblemMessage(const PdfProblem &problem)
{
    switch (problem.kind) {
    case PdfProblem::FontNotEmbeddable:
        return u"フォント「%1」を PDF に埋め込めません。"_s.arg(problem.family);
    case PdfProblem::FontNotSubset:
        return u"フォント「%1」の使う文字を PDF 用にまとめられません。"_s.arg(problem.family);
    case PdfProblem::GlyphWithoutText:
        return u"フォント「%1」の文字の一部は、PDF からコピーできません。"_s.arg(problem.family);
    case PdfProblem::WriteFailed:
        break;
    }
    return u"PDF を書き込めません。"_s;
}
