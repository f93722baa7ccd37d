#include "data/tablecolumns.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace {

struct NamedRole
{
    const char16_t *name;
    ColumnField field;
    AddressSection section = AddressSection::Home;
};

constexpr AddressSection Company = AddressSection::Company;
constexpr AddressSection Other = AddressSection::Other;

// The column names of the layouts people's books come in: the postcard kit of the post office,
// the card applications of a printer maker and of other makers, a print service's upload sheet,
// the contacts exports of mail programs and phones (in English and in Japanese), and the names
// people give the columns of sheets they make themselves. Compared folded (FoldedColumnName), so
// 住所１ and 住所1, （ and ( are one name. A name may also carry the section it belongs to at its
// end ((自宅欄), (会社欄), (自宅), (会社), _カラリオ): see RoleOfColumn. The joint names' numbered
// columns and the numbered addresses of the contacts export are added by JointRoles and
// NumberedAddressRoles.
constexpr NamedRole KnownColumns[] = {
    // The postcard kit.
    {u"氏名(姓)", ColumnField::FamilyName},
    {u"氏名(名)", ColumnField::GivenName},
    {u"自宅住所(都道府県)", ColumnField::Prefecture},
    {u"自宅住所(市区町村)", ColumnField::City},
    {u"自宅住所(番地等)", ColumnField::Street},
    {u"自宅住所(建物名)", ColumnField::Address2},
    {u"会社住所(都道府県)", ColumnField::Prefecture, Company},
    {u"会社住所(市区町村)", ColumnField::City, Company},
    {u"会社住所(番地等)", ColumnField::Street, Company},
    {u"会社住所(建物名)", ColumnField::Address2, Company},
    // The card applications.
    {u"自宅 7桁〒", ColumnField::PostalCode},
    {u"自宅7桁〒", ColumnField::PostalCode},
    {u"会社 7桁〒", ColumnField::PostalCode, Company},
    {u"会社7桁〒", ColumnField::PostalCode, Company},
    {u"自宅〒", ColumnField::PostalCode},
    {u"自宅郵便番号", ColumnField::PostalCode},
    {u"自宅住所", ColumnField::Address1},
    {u"自宅住所1", ColumnField::Address1},
    {u"自宅住所2", ColumnField::Address2},
    {u"自宅住所3", ColumnField::Address2},
    {u"会社〒", ColumnField::PostalCode, Company},
    {u"会社郵便番号", ColumnField::PostalCode, Company},
    {u"会社住所", ColumnField::Address1, Company},
    {u"会社住所1", ColumnField::Address1, Company},
    {u"会社住所2", ColumnField::Address2, Company},
    {u"会社住所3", ColumnField::Address2, Company},
    {u"その他〒", ColumnField::PostalCode, Other},
    {u"その他住所1", ColumnField::Address1, Other},
    {u"その他住所2", ColumnField::Address2, Other},
    {u"その他住所3", ColumnField::Address2, Other},
    {u"宛先", ColumnField::Destination},
    {u"印刷住所", ColumnField::Destination},
    {u"印刷住所(自宅/会社)", ColumnField::Destination},
    {u"宛名区分", ColumnField::Destination},
    {u"姓名", ColumnField::Name},
    {u"ミドルネーム", ColumnField::MiddleName},
    {u"部署名1", ColumnField::Department},
    {u"部署名2", ColumnField::Department},
    {u"部署1", ColumnField::Department},
    {u"部署2", ColumnField::Department},
    {u"役職名", ColumnField::Title},
    {u"連名敬称", ColumnField::JointHonorifics},
    // A print service's sheet: the first of its six names is the entry's own.
    {u"姓1", ColumnField::FamilyName},
    {u"名1", ColumnField::GivenName},
    {u"敬称1", ColumnField::Honorific},
    // Mail programs and phones.
    {u"Name", ColumnField::Name},
    {u"Given Name", ColumnField::GivenName},
    {u"Family Name", ColumnField::FamilyName},
    {u"First Name", ColumnField::GivenName},
    {u"Middle Name", ColumnField::MiddleName},
    {u"Last Name", ColumnField::FamilyName},
    {u"Organization 1 - Name", ColumnField::Company},
    {u"Organization 1 - Title", ColumnField::Title},
    {u"Organization 1 - Department", ColumnField::Department},
    {u"Organization Name", ColumnField::Company},
    {u"Organization Title", ColumnField::Title},
    {u"Organization Department", ColumnField::Department},
    {u"Company", ColumnField::Company},
    {u"Department", ColumnField::Department},
    {u"Job Title", ColumnField::Title},
    {u"Home Postal Code", ColumnField::PostalCode},
    {u"Home State", ColumnField::Prefecture},
    {u"Home City", ColumnField::City},
    {u"Home Street", ColumnField::Street},
    {u"Home Street 2", ColumnField::Address2},
    {u"Home Street 3", ColumnField::Address2},
    {u"Business Postal Code", ColumnField::PostalCode, Company},
    {u"Business State", ColumnField::Prefecture, Company},
    {u"Business City", ColumnField::City, Company},
    {u"Business Street", ColumnField::Street, Company},
    {u"Business Street 2", ColumnField::Address2, Company},
    {u"Business Street 3", ColumnField::Address2, Company},
    {u"Other Postal Code", ColumnField::PostalCode, Other},
    {u"Other State", ColumnField::Prefecture, Other},
    {u"Other City", ColumnField::City, Other},
    {u"Other Street", ColumnField::Street, Other},
    // Sheets made by hand (the card application's 姓, 名, 敬称, 住所１ and 住所２ among them).
    {u"郵便番号", ColumnField::PostalCode},
    {u"〒", ColumnField::PostalCode},
    {u"住所", ColumnField::Address1},
    {u"住所1", ColumnField::Address1},
    {u"住所2", ColumnField::Address2},
    {u"住所3", ColumnField::Address2},
    {u"都道府県", ColumnField::Prefecture},
    {u"市区町村", ColumnField::City},
    {u"番地", ColumnField::Street},
    {u"建物名", ColumnField::Address2},
    {u"会社名", ColumnField::Company},
    {u"会社", ColumnField::Company},
    {u"部署", ColumnField::Department},
    {u"部署名", ColumnField::Department},
    {u"役職", ColumnField::Title},
    {u"肩書", ColumnField::Title},
    {u"氏名", ColumnField::Name},
    {u"名前", ColumnField::Name},
    {u"宛名", ColumnField::Name},
    {u"姓", ColumnField::FamilyName},
    {u"名", ColumnField::GivenName},
    {u"敬称", ColumnField::Honorific},
    {u"連名", ColumnField::JointNames},
    {u"国", ColumnField::Country},
    {u"国名", ColumnField::Country},
    {u"Country", ColumnField::Country},
    {u"書式", ColumnField::Writing},
    {u"送受履歴", ColumnField::SentHistory},
    {u"送受信履歴", ColumnField::SentHistory},
    // Marks: a value such as 不要 or × says the entry is not to be printed this year.
    {u"印刷", ColumnField::Mark},
    {u"送付", ColumnField::Mark},
    {u"印刷する/しない", ColumnField::Mark},
    {u"印刷フラグ", ColumnField::Mark},
    {u"状態", ColumnField::Mark},
    {u"区分", ColumnField::Mark},
    {u"喪中", ColumnField::Mourning},
    {u"欠礼", ColumnField::Mourning},
    {u"備考", ColumnField::Remark},
    {u"備考1", ColumnField::Remark},
    {u"備考2", ColumnField::Remark},
    {u"備考3", ColumnField::Remark},
    {u"メモ", ColumnField::Remark},
    {u"メモ1", ColumnField::Remark},
    {u"メモ2", ColumnField::Remark},
    {u"メモ3", ColumnField::Remark},
    {u"メモ4", ColumnField::Remark},
    {u"メモ5", ColumnField::Remark},
};

// The words of a mark column that leave an entry out, folded as names are.
constexpr const char16_t *DoNotPrintWords[] = {
    u"喪中", u"欠礼", u"不要", u"保留",   u"済", u"送付済", u"しない",
    u"×",    u"✕",    u"0",    u"いいえ", u"no", u"false",
};

// The values of a 喪中 or 欠礼 column that say the entry is not in mourning.
constexpr const char16_t *NotMourningWords[] = {u"0", u"×", u"✕", u"いいえ", u"no"};

// The words a remark speaks of mourning with.
constexpr const char16_t *MourningWords[] = {u"喪中", u"欠礼"};

// How a name says which address it belongs to, at its end (folded).
struct SectionSuffix
{
    const char16_t *suffix;
    AddressSection section;
};
constexpr SectionSuffix SectionSuffixes[] = {
    {u"(自宅欄)", AddressSection::Home},
    {u"(会社欄)", Company},
    {u"(自宅)", AddressSection::Home},
    {u"(会社)", Company},
    {u"(勤務先)", Company},
    {u"_カラリオ", AddressSection::Home},
};

// The fields that belong to one of an entry's addresses.
bool IsSectioned(ColumnField field)
{
    switch (field) {
    case ColumnField::PostalCode:
    case ColumnField::Prefecture:
    case ColumnField::City:
    case ColumnField::Address1:
    case ColumnField::Street:
    case ColumnField::Address2:
    case ColumnField::AddressWhole:
    case ColumnField::AddressType:
    case ColumnField::JointWhole:
    case ColumnField::JointFamily:
    case ColumnField::JointGiven:
    case ColumnField::JointHonorific:
        return true;
    default:
        return false;
    }
}

// The five joint names' columns: the postcard kit writes 連名1 with 連名1(姓), 連名1(名),
// 連名1(姓名) and 連名1(敬称) (also seen as 連名(姓)1 …); the card applications write 連姓1,
// 連名1 and 敬称(連名1), or 連名1敬称, 連名敬称1; a print service's sheet 姓2 … 姓6 after the
// entry's own 姓1.
void AddJointRoles(QHash<QString, ColumnRole> &roles)
{
    for (int k = 0; k < MaxJointNames; ++k) {
        const QString n = QString::number(k + 1);
        const QString next = QString::number(k + 2);
        const auto add = [&](const QString &name, ColumnField field) {
            roles.insert(FoldedColumnName(name), ColumnRole{field, std::uint8_t(k)});
        };
        add(u"連名"_s + n, ColumnField::JointWhole);
        add(u"連名"_s + n + u"(姓名)"_s, ColumnField::JointWhole);
        add(u"連名"_s + n + u"(姓)"_s, ColumnField::JointFamily);
        add(u"連名"_s + n + u"(名)"_s, ColumnField::JointGiven);
        add(u"連名"_s + n + u"(敬称)"_s, ColumnField::JointHonorific);
        add(u"連名(姓)"_s + n, ColumnField::JointFamily);
        add(u"連名(名)"_s + n, ColumnField::JointGiven);
        add(u"連名(敬称)"_s + n, ColumnField::JointHonorific);
        add(u"連姓"_s + n, ColumnField::JointFamily);
        add(u"敬称(連名"_s + n + u")"_s, ColumnField::JointHonorific);
        add(u"連名"_s + n + u"敬称"_s, ColumnField::JointHonorific);
        add(u"連名敬称"_s + n, ColumnField::JointHonorific);
        add(u"姓"_s + next, ColumnField::JointFamily);
        add(u"名"_s + next, ColumnField::JointGiven);
        add(u"敬称"_s + next, ColumnField::JointHonorific);
    }
}

// The contacts export of a web mail service numbers its addresses: Address 1 - Street …, each
// with its Type and the whole address Formatted.
void AddNumberedAddressRoles(QHash<QString, ColumnRole> &roles)
{
    constexpr NamedRole Parts[] = {
        {u"Postal Code", ColumnField::PostalCode},
        {u"Region", ColumnField::Prefecture},
        {u"City", ColumnField::City},
        {u"Street", ColumnField::Street},
        {u"Extended Address", ColumnField::Address2},
        {u"Formatted", ColumnField::AddressWhole},
        {u"Type", ColumnField::AddressType},
        {u"Country", ColumnField::Country},
    };
    for (int n = 0; n < NumberedAddresses; ++n) {
        const auto section = AddressSection(int(AddressSection::Numbered) + n);
        for (const NamedRole &part : Parts)
            roles.insert(FoldedColumnName(u"Address "_s + QString::number(n + 1) + u" - "_s +
                                          QString::fromUtf16(part.name)),
                         ColumnRole{part.field, 0, section});
    }
}

bool ContainsAny(const QString &folded, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words)
        if (folded.contains(QStringView(word)))
            return true;
    return false;
}

const QHash<QString, ColumnRole> &Roles()
{
    static const QHash<QString, ColumnRole> roles = [] {
        QHash<QString, ColumnRole> table;
        for (const NamedRole &known : KnownColumns)
            table.insert(FoldedColumnName(QStringView(known.name)),
                         ColumnRole{known.field, 0, known.section});
        AddJointRoles(table);
        AddNumberedAddressRoles(table);
        return table;
    }();
    return roles;
}

} // namespace

QString FoldedColumnName(QStringView name)
{
    // The compatibility form turns full-width Latin letters, digits and brackets into their
    // half-width forms, half-width katakana into full-width, and the ideographic space into a
    // space; then case and the spaces around are dropped.
    return name.toString().normalized(QString::NormalizationForm_KC).trimmed().toCaseFolded();
}

ColumnRole RoleOfColumn(QStringView name)
{
    const QString folded = FoldedColumnName(name);
    if (const auto known = Roles().constFind(folded); known != Roles().cend())
        return *known;
    // A column of one year (2026, 2026年, 令和8年) holds that year's 送受履歴 marks.
    qsizetype at = 0;
    if (const int year = YearAt(folded, at); year != 0 && at == folded.size())
        return {ColumnField::SentHistory, 0, AddressSection::Home, std::uint16_t(year)};
    // The section at the end of the name: 郵便番号 (自宅), 会社名_カラリオ, and the postcard kit's
    // 連名1(姓:自宅欄), which is 連名1(姓) of the home section.
    for (const SectionSuffix &suffix : SectionSuffixes) {
        const QString end = FoldedColumnName(QStringView(suffix.suffix));
        QString base;
        if (folded.endsWith(end))
            base = folded.chopped(end.size()).trimmed();
        else if (const QString inner = u":"_s + end.mid(1); folded.endsWith(inner))
            base = folded.chopped(inner.size()) + u')';
        if (base.isEmpty())
            continue;
        ColumnRole role = Roles().value(base);
        if (IsSectioned(role.field) && role.section == AddressSection::Home)
            role.section = suffix.section;
        return role;
    }
    return {};
}

int YearAt(QStringView text, qsizetype &at)
{
    qsizetype i = at;
    const bool reiwa = text.mid(i).startsWith(u"令和");
    if (reiwa)
        i += 2;
    int value = 0;
    qsizetype digits = 0;
    if (reiwa && i < text.size() && text[i] == u'元') {
        value = 1;
        digits = 1;
        ++i;
    } else {
        // Past four digits the value is no year: the digits are counted, not added up.
        for (; i < text.size() && text[i].digitValue() >= 0; ++i, ++digits)
            if (digits < 4)
                value = value * 10 + text[i].digitValue();
    }
    if (reiwa ? digits == 0 || digits > 2 : digits != 4 || value < 1900)
        return 0;
    if (i < text.size() && text[i] == u'年')
        ++i;
    at = i;
    return reiwa ? 2018 + value : value;
}

int AddressPartRank(ColumnField field)
{
    switch (field) {
    case ColumnField::Prefecture:
        return 0;
    case ColumnField::City:
        return 1;
    case ColumnField::Address1:
        return 2;
    case ColumnField::Street:
        return 3;
    default:
        return -1;
    }
}

bool IsDoNotPrintMark(QStringView value)
{
    if (value.isEmpty())
        return false;
    static const QStringList words = [] {
        QStringList list;
        for (const char16_t *word : DoNotPrintWords)
            list << FoldedColumnName(QStringView(word));
        return list;
    }();
    return words.contains(FoldedColumnName(value));
}

bool IsMourningMark(QStringView value)
{
    if (value.trimmed().isEmpty())
        return false;
    const QString folded = FoldedColumnName(value);
    for (const char16_t *word : NotMourningWords)
        if (folded == FoldedColumnName(QStringView(word)))
            return false;
    return true;
}

bool IsMourningRemark(QStringView value)
{
    for (const char16_t *word : MourningWords)
        if (value.contains(QStringView(word)))
            return true;
    return false;
}

std::optional<AddressSection> DestinationOf(QStringView value)
{
    // Most rows name none (most books have no such column): told without folding.
    if (value.isEmpty())
        return std::nullopt;
    const QString folded = FoldedColumnName(value);
    const bool company =
        ContainsAny(folded, {u"会社", u"勤務", u"勤め", u"職場", u"法人", u"business", u"work"});
    const bool home = ContainsAny(folded, {u"自宅", u"個人", u"home", u"private"});
    if (company == home)
        return std::nullopt;
    return company ? AddressSection::Company : AddressSection::Home;
}

AddressSection AddressKindOf(QStringView type)
{
    const QString folded = FoldedColumnName(type);
    if (ContainsAny(folded, {u"home", u"自宅"}))
        return AddressSection::Home;
    if (ContainsAny(folded, {u"work", u"business", u"会社", u"勤務", u"職場"}))
        return AddressSection::Company;
    return AddressSection::Other;
}

const std::vector<ColumnChoice> &ColumnChoices()
{
    static const std::vector<ColumnChoice> choices = {
        {ColumnField::PostalCode, u"郵便番号"_s},
        {ColumnField::Address1, u"住所１"_s},
        {ColumnField::Address2, u"住所２"_s},
        {ColumnField::Company, u"会社名"_s},
        {ColumnField::Department, u"部署名"_s},
        {ColumnField::Title, u"役職"_s},
        {ColumnField::Name, u"氏名"_s},
        {ColumnField::FamilyName, u"姓"_s},
        {ColumnField::GivenName, u"名"_s},
        {ColumnField::Honorific, u"敬称"_s},
        {ColumnField::JointNames, u"連名"_s},
        {ColumnField::Mark, u"印刷しない印"_s},
        {ColumnField::Prefecture, u"都道府県"_s},
        {ColumnField::City, u"市区町村"_s},
        {ColumnField::Street, u"番地"_s},
        {ColumnField::Destination, u"自宅/会社"_s},
        {ColumnField::JointHonorifics, u"連名の敬称"_s},
        {ColumnField::Country, u"国"_s},
        {ColumnField::Writing, u"書式"_s},
        {ColumnField::SentHistory, u"送受履歴"_s},
        {ColumnField::Unused, u"使わない"_s},
    };
    return choices;
}

std::optional<ColumnField> ChoiceOfName(QStringView name)
{
    const QString folded = FoldedColumnName(name);
    for (const ColumnChoice &choice : ColumnChoices())
        if (FoldedColumnName(choice.name) == folded)
            return choice.field;
    return std::nullopt;
}

ColumnField ChoiceFieldOf(ColumnRole role)
{
    switch (role.field) {
    case ColumnField::AddressWhole:
        return ColumnField::Address1;
    case ColumnField::AddressType:
        return ColumnField::Unused;
    case ColumnField::Mourning:
    case ColumnField::Remark:
        return ColumnField::Mark;
    case ColumnField::MiddleName:
        return ColumnField::GivenName;
    case ColumnField::JointWhole:
    case ColumnField::JointFamily:
    case ColumnField::JointGiven:
    case ColumnField::JointHonorific:
        return ColumnField::JointNames;
    default:
        return role.field;
    }
}

QString ChoiceNameOf(ColumnRole role)
{
    const ColumnField field = ChoiceFieldOf(role);
    for (const ColumnChoice &choice : ColumnChoices())
        if (choice.field == field)
            return choice.name;
    return QString();
}

std::optional<std::pair<qsizetype, qsizetype>> RepeatedColumns(const QStringList &cells,
                                                               const std::vector<ColumnRole> &roles)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (roles[std::size_t(i)].field == ColumnField::Unused)
            continue;
        const QString folded = FoldedColumnName(cells[i]);
        for (qsizetype j = i + 1; j < cells.size(); ++j)
            if (roles[std::size_t(j)] == roles[std::size_t(i)] &&
                FoldedColumnName(cells[j]) == folded)
                return std::pair(i, j);
    }
    return std::nullopt;
}
