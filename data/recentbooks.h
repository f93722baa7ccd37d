#pragma once

#include <QString>
#include <QStringList>

namespace Module1 {

// The address books opened last, newest first, at most RecentBookLimit of them, kept in the
// user configuration file under "Recent/Books" as absolute paths.
constexpr int RecentBookLimit = 5;

QStringList RecentBooks();

// Puts path at the head of the list (once), dropping the oldest beyond the limit. Returns
// false, with a sentence in Japanese in problem, when the configuration file could not be
// written; the list is then as it was.
bool RememberRecentBook(const QString &path, QString &problem);

// Takes path out of the list, as for a book that is no longer there.
bool ForgetRecentBook(const QString &path, QString &problem);

} // namespace Module1
