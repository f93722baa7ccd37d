// The command line has no window: the same submission blocks, still bounded by its deadline,
// and a scheduler that stopped answering is told, never waited for without end.
#include "platform/files/errors.h"
#include "platform/print/cups/connection.h"
#include "platform/print/cups/submit.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "tests/support/cupsscheduler.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestCupsNoGui : public QObject
{
    Q_OBJECT
private slots:
    void stoppedSchedulerIsGivenUp();
};

void TestCupsNoGui::stoppedSchedulerIsGivenUp()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    QCOMPARE(DefaultPrinterName(), u"Cap"_s);
    SetCupsTimeoutMs(1200);
    QVERIFY(cups.Pause());
    QBuffer pdf;
    pdf.setData("%PDF-1.4\n%%EOF\n");
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QElapsedTimer clock;
    clock.start();
    QString told;
    try {
        SubmitPdfToCups(u"Cap"_s, pdf, QSizeF(120, 260), u"test"_s);
    } catch (const RuntimeError &e) {
        told = e.Description();
    }
    // The default printer is asked with the same deadline.
    const QString fallback = DefaultPrinterName();
    const bool forLack = PdfForLackOfScheduler();
    const qint64 took = clock.elapsed();
    QVERIFY(cups.Resume());
    QCOMPARE(told,
             u"プリンター「Cap」に印刷できません（印刷システムが 2 秒待っても応答しません）。"_s);
    QCOMPARE(fallback, PdfPrinterName);
    QVERIFY(forLack);
    QVERIFY2(took >= 2300 && took < 5000, qPrintable(QString::number(took)));
}

QTEST_GUILESS_MAIN(TestCupsNoGui)
#include "tst_cupsnogui.moc"
