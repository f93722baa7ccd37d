#pragma once

#include "platform/files/ansi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A made-up address book of `count` entries as an office keeps one, in code page 932: postal
// codes with and without their hyphen, prefectures and wards, block numbers with hyphens,
// buildings and floors on some entries, companies written with (株) or 株式会社, departments,
// titles on most, names of two to six characters with a space between family and given name.
inline QByteArray RealisticBook(int count)
{
    static const QStringList places = {
        QStringLiteral("東京都千代田区丸の内"),
        QStringLiteral("東京都新宿区西新宿"),
        QStringLiteral("神奈川県横浜市西区みなとみらい"),
        QStringLiteral("大阪府大阪市北区梅田"),
        QStringLiteral("愛知県名古屋市中村区名駅"),
        QStringLiteral("北海道札幌市中央区北一条西"),
        QStringLiteral("福岡県福岡市博多区博多駅前"),
        QStringLiteral("京都府京都市下京区烏丸通"),
    };
    static const QStringList buildings = {
        QString(), QStringLiteral("丸の内ビル"),       QStringLiteral("新宿センタービル"),
        QString(), QStringLiteral("梅田スカイタワー"), QStringLiteral("ランドマークプラザ"),
    };
    static const QStringList companies = {
        QStringLiteral("(株)青空商事"),
        QStringLiteral("株式会社山田製作所"),
        QString(),
        QStringLiteral("有限会社みどり園"),
        QStringLiteral("北浜銀行"),
        QStringLiteral("(株)ミナト精機"),
        QStringLiteral("日本電気工業株式会社"),
    };
    static const QStringList departments = {
        QStringLiteral("営業部"),
        QStringLiteral("総務課"),
        QString(),
        QStringLiteral("技術本部第一開発部"),
        QStringLiteral("経理部"),
    };
    static const QStringList titles = {
        QStringLiteral("部長"),           QStringLiteral("課長"), QString(),
        QStringLiteral("代表取締役社長"), QStringLiteral("主任"),
    };
    static const QStringList families = {
        QStringLiteral("山田"), QStringLiteral("鈴木"), QStringLiteral("佐藤"),
        QStringLiteral("高橋"), QStringLiteral("田中"), QStringLiteral("武者小路"),
    };
    static const QStringList givens = {
        QStringLiteral("太郎"), QStringLiteral("花子"), QStringLiteral("一郎"),
        QStringLiteral("美咲"), QStringLiteral("実篤"), QStringLiteral("翔"),
    };
    QString text;
    text.reserve(qsizetype(count) * 90);
    for (int i = 0; i < count; ++i) {
        const QString postal = QStringLiteral("%1-%2")
                                   .arg(100 + i % 900, 3, 10, QLatin1Char('0'))
                                   .arg(i % 10000, 4, 10, QLatin1Char('0'));
        const QString building = buildings[i % buildings.size()];
        text += (i % 3 ? postal : QString(postal).remove(u'-')) + u',';
        text += places[i % places.size()] + QString::number(1 + i % 9) + u'-' +
                QString::number(1 + i % 23) + u'-' + QString::number(1 + i % 17) + u',';
        text +=
            (building.isEmpty() ? QString()
                                : building + QString::number(2 + i % 40) + QStringLiteral("階")) +
            u',';
        text += companies[i % companies.size()] + u',';
        text += departments[i % departments.size()] + u',';
        text += titles[i % titles.size()] + u',';
        text += families[i % families.size()] + QStringLiteral("　") +
                givens[(i / 6) % givens.size()] + QStringLiteral("\r\n");
    }
    return UnicodeToAnsi(text).value_or(QByteArray());
}
