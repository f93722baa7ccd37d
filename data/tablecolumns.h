#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The column names of the address books other programs write, and what each column gives an
// entry. This is the one table of them: the reader, the column dialog and the command line all
// ask it.

// What a column of a table book gives its entry.
enum class ColumnField : std::uint8_t {
    Unused,
    PostalCode,
    Prefecture, // parts of Address1, joined in this order: 都道府県, 市区町村, 住所, 番地
    City,
    Address1, // 住所, 住所1: the address whole, or the part after the city
    Street,
    Address2, // the building
    Company,
    Department,
    Title,
    Name, // the name whole
    FamilyName,
    GivenName,
    MiddleName,
    Honorific,
    JointNames, // one cell holding several joint names
    Mark,       // a do-not-print mark (印刷, 送付, 状態, 区分, 備考)
    Country,    // the country of an address abroad (国, Country)
    Writing,    // 書式: 縦 or 横, the writing the entry is printed in whatever its address
    // One joint name's parts; ColumnRole::joint says which of the five.
    JointWhole,
    JointFamily,
    JointGiven,
    JointHonorific,
    // Which address an entry is sent to (宛先, 印刷住所, 宛名区分): 自宅 or 会社.
    Destination,
    AddressWhole,    // an address written whole in one cell, used when its parts are empty
    AddressType,     // what a numbered address is (Home, Work …)
    Mourning,        // 喪中, 欠礼: anything written but 0, ×, いいえ or no marks the entry
    Remark,          // 備考, メモ: marks the entry when it speaks of 喪中 or 欠礼
    JointHonorifics, // the honorifics of a cell of joint names, in the same order
    SentHistory,     // 送受履歴, or a column of one year: the cards that went and came, a start
};

// The addresses a book may hold for one entry. Its address columns (and the joint names of the
// postcard kit) each belong to one of them; the other columns to none (Home).
enum class AddressSection : std::uint8_t {
    Home,    // the home address, or the only one
    Company, // the company's (会社欄, 会社住所, Business …)
    Other,   // その他
    // The numbered addresses of a contacts export, each of the kind its Type cell names:
    // Numbered + n - 1 for Address n.
    Numbered,
};
constexpr int NumberedAddresses = 3;

struct ColumnRole
{
    ColumnField field = ColumnField::Unused;
    std::uint8_t joint = 0; // for the Joint… fields: 0 to MaxJointNames - 1
    AddressSection section = AddressSection::Home;
    std::uint16_t year = 0; // for SentHistory: the year of a column of one year, 0 for 送受履歴

    friend bool operator==(const ColumnRole &a, const ColumnRole &b)
    {
        return a.field == b.field && a.joint == b.joint && a.section == b.section &&
               a.year == b.year;
    }
};

constexpr int MaxJointNames = 5;

// Where an address part goes in Address1, from 0: the parts join in the order an address is
// written, whatever their order in the file; -1 for a field that is no part of it.
constexpr int AddressPartRanks = 4;
int AddressPartRank(ColumnField field);

// The year that starts at text[at] (four digits, or 令和 and its number, 元 for the first, with
// 年 or not), with `at` moved past it; 0, and `at` as it was, for none.
int YearAt(QStringView text, qsizetype &at);

// A header cell as it is compared: trimmed, full-width and half-width forms folded alike
// (compatibility normalisation), Latin letters without case.
QString FoldedColumnName(QStringView name);

// Two cells of one name (as names are compared) that roles read alike, so that which of them
// holds the field cannot be told: their places from 0, the first such pair; nullopt for none.
std::optional<std::pair<qsizetype, qsizetype>>
RepeatedColumns(const QStringList &cells, const std::vector<ColumnRole> &roles);

// The role of a header cell, by its name; Unused for a name the table does not hold.
ColumnRole RoleOfColumn(QStringView name);

// Whether a value of a mark column says the entry is not to be printed (喪中, 不要, 済, ×, しない,
// no …).
bool IsDoNotPrintMark(QStringView value);
// Whether a value of a 喪中 or 欠礼 column marks the entry: anything but an empty cell, 0, ×,
// いいえ or no.
bool IsMourningMark(QStringView value);
// Whether a remark (備考, メモ) marks the entry: it speaks of 喪中 or 欠礼.
bool IsMourningRemark(QStringView value);

// Which address a value of a 宛先 column names; nullopt for a value that names neither.
std::optional<AddressSection> DestinationOf(QStringView value);
// The kind of a numbered address by its Type cell: Home, Company, or Other.
AddressSection AddressKindOf(QStringView type);

// The choices a user is offered for a column, in the order offered, with their names as shown
// (and as written after = in --columns). Each is one ColumnField.
struct ColumnChoice
{
    ColumnField field;
    QString name;
};
const std::vector<ColumnChoice> &ColumnChoices();
// The field of a choice's name (compared as header names are); nullopt for another name.
std::optional<ColumnField> ChoiceOfName(QStringView name);
// The name shown for a role: the choice it falls under (都道府県 is part of 住所１, a joint
// name's part is 連名 …).
QString ChoiceNameOf(ColumnRole role);
// The choice a role falls under, as a field the dialog offers.
ColumnField ChoiceFieldOf(ColumnRole role);
