/*
 * Sets up the main window a test drives, tears it down, and supplies the books it opens. The
 * constructor resets the shared address book, paths and dialog script before Form1 is made, and
 * the destructor destroys the form before clearing the configuration path. Tests then open a book
 * through the scripted dialog and read back the preview.
 */
#include "formfixture.h"

#include "data/addressbook.h"
#include "data/settings.h"
#include "data/userconfig.h"
#include "platform/dialogs.h"
#include "platform/picturebox.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

FormFixture::FormFixture()
{
    PlatformScript::Enable();
    Module1::StoreAddressBook({});
    Module1::AddressFilePath.clear();
    Module1::SetAppFolderForTest(folder());
    Module1::SetUserConfigPathForTest(folder() + u"emblaro.conf"_s);
    form_ = std::make_unique<Form1>();
}

FormFixture::~FormFixture()
{
    form_.reset();
    Module1::SetUserConfigPathForTest(QString());
    PlatformScript::Enable();
}

bool FormFixture::ShowAndWait()
{
    form_->show();
    return QTest::qWaitForWindowExposed(form_.get());
}

void FormFixture::Open(const QString &path)
{
    // Queued before the command runs, which takes its answer from the script.
    PlatformScript::QueueOpenFileAnswer(path);
    form_->mnuFileOpen_Click();
}

QImage FormFixture::Preview() const
{
    return form_->Picture1->Image();
}

QString AppFixture(const QString &name)
{
    return QStringLiteral(EMBLARO_SOURCE_DIR "/tests/app/fixtures/") + name;
}

QString WriteBook(const QString &folder, int count)
{
    const QString path = folder + u"book%1.csv"_s.arg(count);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // "山田" in code page 932, then a number: every entry differs, every byte is valid.
    const QByteArray yamada("\x8e\x52\x93\x63", 4);
    QByteArray data;
    // Entry 400 takes 33 bytes, so 48 for each leaves room to spare.
    data.reserve(qsizetype(count) * 48);
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        data += "100-0001," + yamada + n + "," + n + ",,,," + yamada + n + "\r\n";
    }
    file.write(data);
    return path;
}
