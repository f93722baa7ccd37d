// Without libcups, as on a machine where it was removed behind the package's back: the
// printers are "PDF" alone, a job for a queue is refused in Japanese, and nothing crashes.
#include "platform/files/errors.h"
#include "platform/print/cups/library.h"
#include "platform/print/cups/submit.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"

#include <QBuffer>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestCupsMissing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void printersAreThePdfPrinterAlone();
    void jobIsRefused();
};

void TestCupsMissing::initTestCase()
{
    // Before anything asks the scheduler: the library is opened once.
    SetCupsLibraryForTest("libemblaro-no-such-cups.so.2");
}

void TestCupsMissing::printersAreThePdfPrinterAlone()
{
    QCOMPARE(DefaultPrinterName(), PdfPrinterName);
    QVERIFY(PdfForLackOfScheduler());
    QVERIFY(SchedulerTrouble().has_value());
    const QList<PrinterItem> items = Printers.Items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].DeviceName, PdfPrinterName);
    QVERIFY(!CupsLibraryOpened());
}

void TestCupsMissing::jobIsRefused()
{
    QBuffer pdf;
    pdf.setData("%PDF-1.4\n%%EOF\n");
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QString told;
    bool sent = false;
    try {
        SubmitPdfToCups(u"Cap"_s, pdf, QSizeF(120, 260), u"test"_s);
        sent = true;
    } catch (const RuntimeError &e) {
        told = e.Description();
    }
    QVERIFY(!sent);
    QVERIFY2(told.startsWith(u"プリンター「Cap」に印刷できません"_s), qPrintable(told));
    QVERIFY(!CupsLibraryOpened());
}

QTEST_MAIN(TestCupsMissing)
#include "tst_cupsmissing.moc"
