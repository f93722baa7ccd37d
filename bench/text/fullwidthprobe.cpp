// One half-width katakana address converted to full width, in a process of its own: any set-up
// the conversion needs (loading or compiling tables) falls on the first conversion of a run.
// Timing the whole process from outside gives that cost with a process's start-up around it.
#include "text/fullwidth.h"

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main()
{
    const QString address = u"ｶﾌﾞｼｷｶﾞｲｼｬ ﾊﾟｼﾌｨｯｸﾋﾞﾙ 3F"_s;
    const QString wide = Module1::ToFullWidth(address);
    // The exit status says whether the conversion came out as it should, so a probe that
    // converted nothing cannot pass for a fast one.
    return wide == u"カブシキガイシャ\u3000パシフィックビル\u3000３Ｆ"_s ? 0 : 1;
}
