#pragma once

#include "envelope/honorific.h"

#include <QDialog>
#include <QList>

class QRadioButton;

// 敬称: which honorific the addressee side prints, one choice of six, the present one marked.
class HonorificDialog : public QDialog
{
    Q_OBJECT
public:
    HonorificDialog(QWidget *parent, Module1::HonorificMode current);

    Module1::HonorificMode Chosen() const;

    QList<QRadioButton *> Choices; // in the order of HonorificChoices
};
