#include "app/honorificdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

HonorificDialog::HonorificDialog(QWidget *parent, Module1::HonorificMode current) : QDialog(parent)
{
    setObjectName(u"HonorificDialog"_s);
    setWindowTitle(u"敬称"_s);
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(
        u"宛名に付ける敬称を選んで下さい。住所録に敬称があれば、そちらを印刷します。"_s, this);
    note->setWordWrap(true);
    layout->addWidget(note);
    const QStringList texts = Module1::HonorificChoices();
    const QStringList notes{
        u"敬称を付けません"_s,
        u"名前の後に付けます"_s,
        u"名前の後に付けます"_s,
        u"名前の後に付けます"_s,
        u"部署名の後に、部署名がなければ会社名の後に付けます"_s,
        u"名前があれば様を、なければ部署名か会社名の後に御中を付けます"_s,
    };
    for (qsizetype k = 0; k < texts.size(); ++k) {
        auto *choice = new QRadioButton(u"%1（%2）"_s.arg(texts[k], notes[k]), this);
        choice->setObjectName(u"Honorific%1"_s.arg(k));
        choice->setChecked(Module1::HonorificMode(k) == current);
        layout->addWidget(choice);
        Choices << choice;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"キャンセル"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

Module1::HonorificMode HonorificDialog::Chosen() const
{
    for (qsizetype k = 0; k < Choices.size(); ++k) {
        if (Choices[k]->isChecked())
            return Module1::HonorificMode(k);
    }
    return Module1::HonorificMode::None;
}
