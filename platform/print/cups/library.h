#pragma once

// libcups is opened the first time the program talks to a scheduler, not when the program
// starts. With what it brings along (GnuTLS, Kerberos, Avahi, D-Bus) it costs several
// milliseconds of every start, and a print to a PDF file never needs it. library.cpp defines
// every function of libcups the program calls under its own name and passes each call on, so
// the callers stay plain CUPS code. Should libcups not open, every call fails as it would with
// no scheduler: no printers, no connection, and cupsLastError() says the service is unavailable.

// Whether libcups has been opened in this process (it is, once any of its functions is called).
bool CupsLibraryOpened();

// Tests: open this file instead of libcups.so.2. Must come before the first call.
void SetCupsLibraryForTest(const char *fileName);
