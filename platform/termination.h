#pragma once

class QString;
class QWidget;

// The desktop ends a program at logout with SIGTERM, and a terminal with SIGHUP or Ctrl+C.
// Left to their default, these end the program at once, without the window's unload, and the
// settings changed during the run are lost. Here they close the window instead, as its close
// box does, so the program ends the ordinary way.
void CloseOnTerminationSignals(QWidget *window);

// True once one of those signals has come: the session is ending, and a modal message would
// keep the process alive with nobody left to close it.
bool EndingBySignal();

// A message for the user when no window can be shown any more: one line on standard error.
void ReportOnStandardError(const QString &message);
