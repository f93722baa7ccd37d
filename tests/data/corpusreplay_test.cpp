// Every input the fuzzers were seeded with or ever failed on, fed to the readers again with the
// same checks the fuzz targets make.
#include "fuzz/readerchecks.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class CorpusReplayTest : public QObject
{
    Q_OBJECT
private slots:
    void csv_data() { addCorpus(u"csv"_s); }
    void csv() { replay(&ReaderChecks::CheckCsv); }
    void csvFile_data() { addCorpus(u"csv"_s); }
    void csvFile() { replay(&ReaderChecks::CheckCsvFile); }
    void settings_data() { addCorpus(u"settings"_s); }
    void settings() { replay(&ReaderChecks::CheckSettings); }
    void checksCatchAChangedRecord();

private:
    static void addCorpus(const QString &name);
    static void replay(QString (*check)(QByteArrayView));
};

void CorpusReplayTest::addCorpus(const QString &name)
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(EMBLARO_SOURCE_DIR "/fuzz/corpus/") + name);
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
}

void CorpusReplayTest::replay(QString (*check)(QByteArrayView))
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString failure = check(file.readAll());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void CorpusReplayTest::checksCatchAChangedRecord()
{
    // The write-back at the heart of the CSV check really tells two books apart.
    AddressRecord a;
    a.Name = u"a\"b,c"_s;
    AddressRecord b = a;
    b.Name += u'!';
    const QByteArray written = UnicodeToAnsi(ReaderChecks::WriteBack({a})).value();
    const CsvRead read = ReadAddressCsv(written);
    QCOMPARE(read.records.size(), std::size_t(1));
    QCOMPARE(ReaderChecks::RecordValues(read.records[0]), ReaderChecks::RecordValues(a));
    QVERIFY(ReaderChecks::RecordValues(read.records[0]) != ReaderChecks::RecordValues(b));
}

QTEST_GUILESS_MAIN(CorpusReplayTest)
#include "corpusreplay_test.moc"
