#pragma once

#include "data/settings.h"

// Sets HyphenChar the way the hyphen panel does: a whole copy of the settings handed back.
inline void UseHyphen(const QString &hyphen)
{
    PrintSettings settings = Module1::GetSettings();
    settings.HyphenChar = hyphen;
    Module1::PutSettings(settings);
}
