#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names as the system holds them: bytes, UTF-8 as a rule, but not always (a book unpacked
// from a Windows zip keeps its code page 932 name). A byte that is no part of UTF-8 text is
// carried in the name as the lone surrogate U+DC80–U+DCFF of its value, so that every name
// read from the system opens the same file again, byte for byte.

// The name for the bytes.
QString FileNameFromBytes(QByteArrayView bytes);
// The bytes of the name, for the system's calls.
QByteArray FileNameBytes(const QString &name);
// The name for a message: separators as the user writes them, and every byte that is no text
// written out as "\xFF".
QString ShownFileName(const QString &name);
// The name made absolute against the current folder, as the system would take it, without the
// round trip through Qt's file classes that would lose the bytes that are no text.
QString AbsoluteFileName(const QString &name);
// The folder part and the last part of a name ("/a/b.pdf": "/a" and "b.pdf").
QString FolderOfFileName(const QString &name);
QString LastPartOfFileName(const QString &name);

// Any text, with every byte that is no text written out as "\xFF".
QString EscapedText(const QString &text);
// Whether the text holds a byte that is no text, carried by FileNameFromBytes.
bool HoldsUndecodedBytes(const QString &text);
