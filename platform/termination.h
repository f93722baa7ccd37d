#pragma once

class QWidget;

// The desktop ends a program at logout with SIGTERM, and a terminal with SIGHUP or Ctrl+C.
// Left to their default, these end the program at once, without the window's unload, and the
// settings changed during the run are lost. Here they close the window instead, as its close
// box does, so the program ends the ordinary way.
void CloseOnTerminationSignals(QWidget *window);
