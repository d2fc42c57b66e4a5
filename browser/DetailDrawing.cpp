#include "browser/DetailDrawing.h"

#include "browser/DetailText.h"
#include "browser/Selection.h"
#include "data/FieldCatalogue.h"
#include "settings/AppSettings.h"

namespace {

// The part of a web page address on its first line.
constexpr int WebLineLength = 35;

// A line from (x1, y1) up to, not including, (x2, y2) on a horizontal or
// vertical line: the last pixel the handheld's line drawing leaves out.
QLine lineTo(int x1, int y1, int x2, int y2)
{
    return QLine(x1, y1, x2 > x1 ? x2 - 1 : x2, y2 > y1 ? y2 - 1 : y2);
}

// The rectangle from (left, top) to, not including, (right, bottom).
QRect boxTo(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

struct Label
{
    int x, y;
    const char *text;
};

void add(std::vector<DrawnText> &texts, int x, int y, const QString &text) { texts.push_back({QPoint(x, y), text}); }

void addLabelled(std::vector<DrawnText> &texts, const Label &label, int valueX, const QString &value)
{
    add(texts, label.x, label.y, QString::fromLatin1(label.text));
    add(texts, valueX, label.y, value);
}

// Street, city, state, postal code and country idents of one address.
QString placeLine(const CurrentContact &contact, std::uint16_t city, std::uint16_t state, std::uint16_t postalCode,
                  std::uint16_t country)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(contact.text(city), contact.text(state), contact.text(postalCode), contact.text(country));
}

void companyPage(std::vector<DrawnText> &texts, const CurrentContact &contact, const AppSettings &settings)
{
    constexpr int valueX = 58;
    addLabelled(texts, {2, 160, "Company:"}, valueX, contact.text(PropId::Company));
    const QString name = formatNameLine(contact, settings.nameOrder);
    add(texts, 2, 177, QStringLiteral("Name:"));
    if (name != QLatin1String(","))
        add(texts, valueX, 177, name);
    addLabelled(texts, {2, 194, "Assistant:"}, valueX, contact.text(PropId::AssistantName));
    addLabelled(texts, {2, 211, "Depart:"}, valueX, contact.text(PropId::Department));
    addLabelled(texts, {2, 228, "Job Title:"}, valueX, contact.text(PropId::JobTitle));
    addLabelled(texts, {2, 245, "Office Loc:"}, valueX, contact.text(PropId::OfficeLocation));
}

void telephonePage(std::vector<DrawnText> &texts, const CurrentContact &contact)
{
    constexpr int valueX = 65;
    addLabelled(texts, {2, 160, "Business:"}, valueX, contact.text(PropId::BusinessTel));
    addLabelled(texts, {2, 175, "Business 2:"}, valueX, contact.text(PropId::Business2Tel));
    addLabelled(texts, {2, 190, "Home:"}, valueX, contact.text(PropId::HomeTel));
    addLabelled(texts, {2, 206, "Home 2:"}, valueX, contact.text(PropId::Home2Tel));
    addLabelled(texts, {2, 222, "Bus Fax:"}, valueX, contact.text(PropId::BusinessFax));
    addLabelled(texts, {2, 238, "Home Fax:"}, valueX, contact.text(PropId::HomeFax));
    addLabelled(texts, {2, 252, "Assistant:"}, valueX, contact.text(PropId::AssistantTel));
}

void mobilePage(std::vector<DrawnText> &texts, const CurrentContact &contact)
{
    constexpr int valueX = 55;
    addLabelled(texts, {2, 170, "Cell:"}, valueX, contact.text(PropId::MobileTel));
    addLabelled(texts, {2, 190, "Pager:"}, valueX, contact.text(PropId::Pager));
    addLabelled(texts, {2, 210, "Cell 2:"}, valueX, contact.text(PropId::Mobile2Tel));
    addLabelled(texts, {2, 230, "Satellite:"}, valueX, contact.text(PropId::SatelliteTel));
}

void addressPage(std::vector<DrawnText> &texts, const CurrentContact &contact)
{
    using namespace PropId;
    add(texts, 2, 157, QStringLiteral("Bus:"));
    add(texts, 8, 169, contact.text(BusinessStreet));
    add(texts, 10, 181, placeLine(contact, BusinessCity, BusinessState, BusinessPostalCode, BusinessCountry));
    add(texts, 2, 193, QStringLiteral("Home:"));
    add(texts, 8, 205, contact.text(HomeStreet));
    add(texts, 8, 217, placeLine(contact, HomeCity, HomeState, HomePostalCode, HomeCountry));
    add(texts, 2, 231, QStringLiteral("Other:"));
    add(texts, 8, 243, contact.text(OtherStreet));
    add(texts, 8, 255, placeLine(contact, OtherCity, OtherState, OtherPostalCode, OtherCountry));
}

void webPage(std::vector<DrawnText> &texts, const CurrentContact &contact)
{
    constexpr int valueX = 48;
    addLabelled(texts, {2, 168, "Email 1:"}, valueX, contact.text(PropId::Email1));
    addLabelled(texts, {2, 185, "Email 2:"}, valueX, contact.text(PropId::Email2));
    addLabelled(texts, {2, 204, "Email 3:"}, valueX, contact.text(PropId::Email3));
    const QString address = contact.text(PropId::WebPage);
    add(texts, 2, 224, QStringLiteral("Web Address:"));
    add(texts, 10, 238, address.left(WebLineLength));
    if (address.size() > WebLineLength)
        add(texts, 10, 252, address.mid(WebLineLength));
}

void miscPage(std::vector<DrawnText> &texts, const CurrentContact &contact, const AppSettings &settings,
              OleDate today)
{
    constexpr int valueX = 55;
    addLabelled(texts, {2, 160, "Category:"}, valueX, contact.categories);
    addLabelled(texts, {2, 175, "Anniv:"}, valueX,
                formatDateLine(contact.anniversary, DateKind::Anniversary, settings.dateStyle, today));
    addLabelled(texts, {2, 190, "Birthday:"}, valueX,
                formatDateLine(contact.birthday, DateKind::Birthday, settings.dateStyle, today));
    addLabelled(texts, {2, 205, "Spouse:"}, valueX, contact.text(PropId::Spouse));
    addLabelled(texts, {2, 220, "Children:"}, valueX, contact.text(PropId::Children));
    add(texts, 2, 245, QStringLiteral("Notes:"));
}

} // namespace

DetailDrawing pageViewDrawing(const CurrentContact &contact, int pageTab, bool hasRows, const AppSettings &settings,
                              OleDate today)
{
    DetailDrawing drawing;
    drawing.lines = {lineTo(0, 111, 240, 111), lineTo(0, 137, 240, 137)};
    drawing.box = boxTo(0, 138, 240, 270);
    drawing.notesButtonVisible = pageTab == MiscPageTab;
    if (!hasRows)
        return drawing;
    switch (pageTab) {
    case 0:
        companyPage(drawing.texts, contact, settings);
        break;
    case 1:
        telephonePage(drawing.texts, contact);
        break;
    case 2:
        mobilePage(drawing.texts, contact);
        break;
    case 3:
        addressPage(drawing.texts, contact);
        break;
    case WebPageTab:
        webPage(drawing.texts, contact);
        break;
    case MiscPageTab:
        miscPage(drawing.texts, contact, settings, today);
        drawing.closingLines = {lineTo(45, 239, 240, 239), lineTo(45, 239, 45, 270)};
        break;
    default:
        break;
    }
    return drawing;
}

DetailDrawing selectViewDrawing(const CurrentContact &contact, const GroupFields &fields, QChar phoneLetter,
                                bool hasRows, const AppSettings &settings, OleDate today)
{
    DetailDrawing drawing;
    drawing.lines = {lineTo(0, 111, 240, 111)};
    drawing.box = boxTo(45, 136, 240, 270);
    drawing.closingLines = {lineTo(45, 239, 240, 239)};
    if (!hasRows)
        return drawing;

    constexpr int lineX = 49;
    constexpr std::array<int, FieldGroupCount> lineY = {137, 151, 165, 180, 210, 224};
    constexpr int secondAddressY = 195;
    for (const FieldGroup group : AllFieldGroups) {
        const auto at = static_cast<size_t>(group);
        std::optional<FieldLine> line =
            fieldLine(group, fields[at], contact, phoneLetter, settings, today);
        QString text = line ? line->text : QString();
        if (group == FieldGroup::CompName) {
            // A field that names no member still shows the company.
            if (!line)
                text = contact.text(PropId::Company);
            while (text.endsWith(u' '))
                text.chop(1);
            if (text != QLatin1String(","))
                add(drawing.texts, lineX, lineY[at], text);
        } else {
            add(drawing.texts, lineX, lineY[at], text);
        }
        if (group == FieldGroup::Address)
            add(drawing.texts, lineX, secondAddressY, line ? line->secondText : QString());
        drawing.groups[at] = std::move(line);
    }
    return drawing;
}
