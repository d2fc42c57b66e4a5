/*
 * Turns a contact into positioned lines, texts and a box for the detail area, without painting
 * anything. pageViewDrawing sets the frame and has the chosen page's labels and values appended,
 * while selectViewDrawing makes one line per field group through fieldLine. Both return early
 * without rows, leaving only frame parts. The Select View also keeps each group's line in the
 * drawing, from which shownFieldIndexes takes the field indexes.
 */
#include "browser/DetailDrawing.h"

#include "browser/DetailText.h"
#include "browser/Selection.h"
#include "data/FieldCatalogue.h"
#include "settings/AppSettings.h"

namespace {

// The part of a web page address on its first line.
constexpr int WebLineLength = 35;

// A line from (x1, y1) up to, not including, (x2, y2) on a horizontal or
// vertical line: a line is drawn up to its end point, not onto it.
QLine lineTo(int x1, int y1, int x2, int y2)
{
    // Only an end that lies right of or below the start is pulled back: (0, 111) to (240, 111)
    // becomes 0 to 239, with y unchanged.
    return QLine(x1, y1, x2 > x1 ? x2 - 1 : x2, y2 > y1 ? y2 - 1 : y2);
}

// The rectangle from (left, top) to, not including, (right, bottom).
QRect boxTo(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

void add(std::vector<DrawnText> &texts, int x, int y, const QString &text) { texts.push_back({QPoint(x, y), text}); }

// A label at x 2 and the stored text beside it, on one line of a page.
struct LabelledField
{
    int y;
    const char *label;
    std::uint16_t ident;
};

void addLabelled(std::vector<DrawnText> &texts, int y, const char *label, int valueX, const QString &value)
{
    add(texts, 2, y, QString::fromLatin1(label));
    add(texts, valueX, y, value);
}

void addFields(std::vector<DrawnText> &texts, std::initializer_list<LabelledField> fields, int valueX,
               const CurrentContact &contact)
{
    for (const LabelledField &field : fields)
        addLabelled(texts, field.y, field.label, valueX, contact.text(field.ident));
}

void companyPage(std::vector<DrawnText> &texts, const CurrentContact &contact, const AppSettings &settings)
{
    using namespace PropId;
    constexpr int valueX = 58;
    addFields(texts, {{160, "Company:", Company}}, valueX, contact);
    const QString name = formatNameLine(contact, settings.nameOrder);
    add(texts, 2, 177, QStringLiteral("Name:"));
    // A bare comma is a name line without a name, so the label stands alone.
    if (name != QLatin1String(","))
        add(texts, valueX, 177, name);
    addFields(texts,
              {{194, "Assistant:", AssistantName}, {211, "Depart:", Department}, {228, "Job Title:", JobTitle},
               {245, "Office Loc:", OfficeLocation}},
              valueX, contact);
}

void addressPage(std::vector<DrawnText> &texts, const CurrentContact &contact)
{
    using namespace PropId;
    // The headings start at x 2, and the street and place lines are set in below them; an empty
    // address keeps its three entries.
    add(texts, 2, 157, QStringLiteral("Bus:"));
    add(texts, 8, 169, contact.text(BusinessStreet));
    add(texts, 10, 181, formatPlaceLine(contact, BusinessCity, BusinessState, BusinessPostalCode, BusinessCountry));
    add(texts, 2, 193, QStringLiteral("Home:"));
    add(texts, 8, 205, contact.text(HomeStreet));
    add(texts, 8, 217, formatPlaceLine(contact, HomeCity, HomeState, HomePostalCode, HomeCountry));
    add(texts, 2, 231, QStringLiteral("Other:"));
    add(texts, 8, 243, contact.text(OtherStreet));
    add(texts, 8, 255, formatPlaceLine(contact, OtherCity, OtherState, OtherPostalCode, OtherCountry));
}

void webPage(std::vector<DrawnText> &texts, const CurrentContact &contact)
{
    using namespace PropId;
    addFields(texts, {{168, "Email 1:", Email1}, {185, "Email 2:", Email2}, {204, "Email 3:", Email3}}, 48, contact);
    const QString address = contact.text(WebPage);
    add(texts, 2, 224, QStringLiteral("Web Address:"));
    // An address of 40 characters puts 35 here and 5 on the line below; one of exactly 35 needs no
    // second line.
    add(texts, 10, 238, address.left(WebLineLength));
    if (address.size() > WebLineLength)
        add(texts, 10, 252, address.mid(WebLineLength));
}

void miscPage(std::vector<DrawnText> &texts, const CurrentContact &contact, const AppSettings &settings,
              OleDate today)
{
    constexpr int valueX = 55;
    addLabelled(texts, 160, "Category:", valueX, contact.categories);
    addLabelled(texts, 175, "Anniv:", valueX,
                formatDateLine(contact.anniversary, DateKind::Anniversary, settings.dateStyle, today));
    addLabelled(texts, 190, "Birthday:", valueX,
                formatDateLine(contact.birthday, DateKind::Birthday, settings.dateStyle, today));
    addFields(texts, {{205, "Spouse:", PropId::Spouse}, {220, "Children:", PropId::Children}}, valueX, contact);
    // Only the label; the note's text is not part of the drawing.
    add(texts, 2, 245, QStringLiteral("Notes:"));
}

} // namespace

DetailDrawing pageViewDrawing(const CurrentContact &contact, int pageTab, bool hasRows, const AppSettings &settings,
                              OleDate today)
{
    DetailDrawing drawing;
    drawing.lines = {lineTo(0, 111, 240, 111), lineTo(0, 137, 240, 137)};
    // Starts one pixel below the line at y 137 and covers y 138 to 269.
    drawing.box = boxTo(0, 138, 240, 270);
    // Set before the early return, so it follows the page even without rows.
    drawing.notesButtonVisible = pageTab == MiscPageTab;
    if (!hasRows)
        return drawing;
    switch (pageTab) {
    case 0:
        companyPage(drawing.texts, contact, settings);
        break;
    case 1:
        addFields(drawing.texts,
                  {{160, "Business:", PropId::BusinessTel}, {175, "Business 2:", PropId::Business2Tel},
                   {190, "Home:", PropId::HomeTel}, {206, "Home 2:", PropId::Home2Tel},
                   {222, "Bus Fax:", PropId::BusinessFax}, {238, "Home Fax:", PropId::HomeFax},
                   {252, "Assistant:", PropId::AssistantTel}},
                  65, contact);
        break;
    case 2:
        addFields(drawing.texts,
                  {{170, "Cell:", PropId::MobileTel}, {190, "Pager:", PropId::Pager},
                   {210, "Cell 2:", PropId::Mobile2Tel}, {230, "Satellite:", PropId::SatelliteTel}},
                  55, contact);
        break;
    case 3:
        addressPage(drawing.texts, contact);
        break;
    case WebPageTab:
        webPage(drawing.texts, contact);
        break;
    case MiscPageTab:
        miscPage(drawing.texts, contact, settings, today);
        // Set here, after the row check, so they are missing from a Misc page without rows; the
        // Select View sets its closing line before that check.
        drawing.closingLines = {lineTo(45, 239, 240, 239), lineTo(45, 239, 45, 270)};
        break;
    // A number outside 0 to 5 leaves the frame without texts.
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
    // One top position per FieldGroup value. The address takes a second line at 195, which fits in
    // the gap between 180 and 210.
    constexpr std::array<int, FieldGroupCount> lineY = {137, 151, 165, 180, 210, 224};
    constexpr int secondAddressY = 195;
    for (const FieldGroup group : AllFieldGroups) {
        const auto at = static_cast<size_t>(group);
        std::optional<FieldLine> line =
            fieldLine(group, fields[at], contact, phoneLetter, settings, today);
        // Copied, because the line itself is moved into the drawing at the end of the loop.
        QString text = line ? line->text : QString();
        if (group == FieldGroup::CompName) {
            // A field that names no member still shows the company.
            if (!line)
                text = contact.text(PropId::Company);
            // Trimming comes before the comma test, so a comma followed by blanks is left out as
            // well; the other groups are drawn untrimmed.
            text = trimTrailingBlanks(std::move(text));
            if (text != QLatin1String(","))
                add(drawing.texts, lineX, lineY[at], text);
        } else {
            add(drawing.texts, lineX, lineY[at], text);
        }
        if (group == FieldGroup::Address)
            add(drawing.texts, lineX, secondAddressY, line ? line->secondText : QString());
        // Must stay last, as secondText is read just above; a group with no line is stored as
        // none, and shownFieldIndexes relies on that.
        drawing.groups[at] = std::move(line);
    }
    return drawing;
}

// If current is 2 for a group whose drawn line has index 4, the result is 4; a group without a
// line stays at 2. A drawing without rows therefore returns current unchanged.
std::array<int, FieldGroupCount> shownFieldIndexes(const DetailDrawing &drawing,
                                                   const std::array<int, FieldGroupCount> &current)
{
    std::array<int, FieldGroupCount> indexes = current;
    for (size_t group = 0; group < indexes.size(); ++group) {
        if (const std::optional<FieldLine> &line = drawing.groups[group])
            indexes[group] = line->index;
    }
    return indexes;
}
