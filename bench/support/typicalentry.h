#pragma once

#include "data/addressbook.h"
#include "data/settings.h"

// One entry of the shape most books hold, and the settings its benchmarks print it with:
// 長形３号 in the vertical 明朝 with the long dash.
inline AddressRecord TypicalEntry()
{
    using namespace Qt::Literals::StringLiterals;
    AddressRecord r;
    r.PostalCode = u"〒100-0005"_s;
    r.Address1 = u"東京都千代田区丸の内1-2-3"_s;
    r.Address2 = u"丸の内ビルディング20階"_s;
    r.Company = u"(株)山田商事"_s;
    r.Department = u"営業本部第一営業部"_s;
    r.Title = u"部長"_s;
    r.Name = u"山田太郎"_s;
    return r;
}

inline void UseChou3()
{
    using namespace Qt::Literals::StringLiterals;
    PrintSettings settings = Module1::GetSettings();
    settings.EnvelopeSize = 1;
    settings.VerticalFont = u"@ＭＳ 明朝"_s;
    settings.HyphenChar = u"ー"_s;
    Module1::PutSettings(settings);
}
