// Both feeds of every envelope, read back from the PDF the "PDF" printer writes: fed with the
// flap closed, the page is the envelope's face and everything on it, on either side, stands a
// flap's length higher than on the opened page, so it lands on the same place of the envelope.
#include "data/settings.h"
#include "envelope/addressee.h"
#include "envelope/geometry.h"
#include "envelope/sender.h"
#include "envelopebook.h"
#include "platform/print/printer.h"
#include "printedpage.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

void UseFeed(bool closed)
{
    PrintSettings settings = GetSettings();
    settings.FlapClosed = closed;
    PutSettings(settings);
}

PrintedPage PrintSide(bool sender, bool closed)
{
    UseFeed(closed);
    return PrintAndRead([sender] {
        if (sender)
            PrintSender(1);
        else
            PrintFront(1);
    });
}

} // namespace

class FlapFeedTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void closedFeedMovesEverythingUp_data();
    void closedFeedMovesEverythingUp();
};

void FlapFeedTest::initTestCase()
{
    QVERIFY(LoadEnvelopeBook());
    NormaliseBook();
}

void FlapFeedTest::cleanup()
{
    UseFeed(false);
}

void FlapFeedTest::closedFeedMovesEverythingUp_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("sender");
    QTest::addColumn<double>("faceMm"); // the closed page's long side
    QTest::addColumn<double>("flapMm");
    QTest::addColumn<float>("down"); // the print-position correction, which still applies
    QTest::newRow("長形４号 addressee") << 0.0f << false << 205.0 << 18.0 << 0.0f;
    QTest::newRow("長形３号 addressee") << 1.0f << false << 235.0 << 25.0 << 0.0f;
    QTest::newRow("角形４号 addressee") << 2.0f << false << 267.0 << 33.0 << 0.0f;
    QTest::newRow("角形２号 addressee") << 3.0f << false << 332.0 << 38.0 << 0.0f;
    QTest::newRow("長形３号 addressee corrected") << 1.0f << false << 235.0 << 25.0 << 2.5f;
    QTest::newRow("長形４号 sender") << 0.0f << true << 205.0 << 18.0 << 0.0f;
    QTest::newRow("長形３号 sender") << 1.0f << true << 235.0 << 25.0 << 0.0f;
    QTest::newRow("長形３号 sender corrected") << 1.0f << true << 235.0 << 25.0 << -1.5f;
}

void FlapFeedTest::closedFeedMovesEverythingUp()
{
    QFETCH(float, size);
    QFETCH(bool, sender);
    QFETCH(double, faceMm);
    QFETCH(double, flapMm);
    QFETCH(float, down);
    UseLayout(size, down, 0, u"@IPAexGothic"_s);
    const PrintedPage opened = PrintSide(sender, false);
    QVERIFY2(opened.ok, qPrintable(opened.problem));
    const PrintedPage closed = PrintSide(sender, true);
    QVERIFY2(closed.ok, qPrintable(closed.problem));

    // The page lies landscape: x runs down the envelope from the top of the sheet.
    const double across = opened.info.sizeMm.height();
    QVERIFY2(closed.WrongLandscapeSize(QSizeF(faceMm, across)).isEmpty(),
             qPrintable(closed.WrongLandscapeSize(QSizeF(faceMm, across))));
    QVERIFY2(opened.WrongLandscapeSize(QSizeF(faceMm + flapMm, across)).isEmpty(),
             qPrintable(opened.WrongLandscapeSize(QSizeF(faceMm + flapMm, across))));

    // Every character, the name and the postal code among them, a flap higher and nowhere else.
    QVERIFY(opened.chars.size() > 10);
    QCOMPARE(closed.chars.size(), opened.chars.size());
    for (const PdfChar &c : opened.chars) {
        const QPointF at = QPointF(c.box.left() - flapMm, c.box.bottom() - PointsToMm(c.sizePt));
        const QString problem = closed.Misplaced(c.text, at);
        QVERIFY2(problem.isEmpty(), qPrintable(c.text + u": "_s + problem));
    }
}

QTEST_MAIN(FlapFeedTest)
#include "tst_flapfeed.moc"
