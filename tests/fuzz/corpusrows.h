#pragma once

// A fuzz target's corpus as rows of a Qt Test table, and the replay of one row through the
// check the target makes, so that every seed and every input that ever failed is run again.

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QTest>

inline void AddCorpusRows(const QString &target)
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(EMBLARO_SOURCE_DIR "/fuzz/corpus/") + target);
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
}

inline void ReplayCorpusRow(QString (*check)(QByteArrayView))
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString failure = check(file.readAll());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}
