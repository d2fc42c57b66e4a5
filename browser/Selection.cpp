/*
 * Loads one contact, picks the field each group displays, and finds rows by letter or typed text.
 * loadCurrentContact fills a CurrentContact, whose view preference can then feed
 * applyPreferenceIndexes and chooseShownFields, both of which write to BrowserState. The two
 * searches scan from the top and compare only for order, so on a sorted list they land on the next
 * later row when nothing matches.
 */
#include "browser/Selection.h"

#include "browser/BrowserState.h"
#include "data/TextOrder.h"
#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "data/PimAccess.h"
#include "settings/AppSettings.h"

Status loadCurrentContact(ContactStore &store, const PimAccess &pim, int recordIndex, CurrentContact &out)
{
    out = CurrentContact();
    if (!store.seekToPosition(recordIndex))
        return Status::notFound(QStringLiteral("There is no contact at position %1.").arg(recordIndex));
    if (Status status = store.readCurrent(); !status)
        return status;
    const ContactRecord &record = store.currentRecord();
    for (const PropertyInfo &info : contactProperties()) {
        if (info.type == PropType::Text)
            out.texts.insert(info.ident, record.text(info.ident));
    }
    out.viewPreference = out.text(PropId::ViewPreference);
    out.noteBlob = record.blob(PropId::Note).value_or(QByteArray());

    ContactItem item;
    // Item numbers here run one above store positions, so position 0 asks for item 1. A failure is
    // not passed on: body and categories stay empty and the load still succeeds.
    if (pim.contactItem(recordIndex + 1, item)) {
        out.body = item.body;
        out.categories = item.categories;
    }
    out.anniversary = storedDateOrNoDate(record.fileTime(PropId::Anniversary));
    out.birthday = storedDateOrNoDate(record.fileTime(PropId::Birthday));
    out.oid = record.oid();
    out.recordIndex = recordIndex;
    return Status::ok();
}

void applyPreferenceIndexes(const QString &viewPreference, BrowserState &state)
{
    const ViewPreference decoded = decodeViewPreference(viewPreference);
    state.currentFieldIndex = decoded.fieldIndex;
    state.listPhonePreference = decoded.listPhone;
}

void chooseShownFields(const CurrentContact &contact, QStringView rowText, const AppSettings &settings,
                       BrowserState &state)
{
    if (isViewPreferenceUsable(contact.viewPreference)) {
        const ViewPreference decoded = decodeViewPreference(contact.viewPreference);
        for (int group = 0; group < FieldGroupCount; ++group)
            state.currentField[static_cast<size_t>(group)] = keyAt(AllFieldGroups[static_cast<size_t>(group)],
                                                                   decoded.fieldIndex[static_cast<size_t>(group)]);
        // The stored keys stand as decoded; the "Default" handling below applies only to the
        // settings' values.
        return;
    }
    for (int group = 0; group < FieldGroupCount; ++group)
        state.currentField[static_cast<size_t>(group)] = settings.defaultField(group);

    auto &compName = state.currentField[static_cast<size_t>(FieldGroup::CompName)];
    if (compName == DefaultFieldKey)
        compName = rowText.startsWith(contact.text(PropId::Company)) ? QStringLiteral("Name") : QStringLiteral("Comp");

    auto &address = state.currentField[static_cast<size_t>(FieldGroup::Address)];
    if (address == DefaultFieldKey) {
        // A row without a telephone ends in the tab that RowList::append writes, so it falls to
        // "Bus".
        const QChar letter = rowText.isEmpty() ? QChar() : rowText.back();
        address = letter == u'H' || letter == u'C' ? QStringLiteral("Home") : QStringLiteral("Bus");
    }
}

int letterTabForRow(QStringView rowText)
{
    // "Baker" gives 66 - 65 = 1, while an accented capital or a digit has no tab.
    if (rowText.isEmpty() || rowText.at(0) < u'A' || rowText.at(0) > u'Z')
        return -1;
    return rowText.at(0).unicode() - u'A';
}

int rowForLetter(const RowList &rows, int letter)
{
    if (rows.empty())
        return -1;
    const QString target(QChar(static_cast<char16_t>(u'A' + letter)));
    for (size_t row = 0; row < rows.size(); ++row) {
        // Among Adams, Baker and Evans, tab 3 ("D") lands on Evans, and tab 25 ("Z") runs past the
        // loop to the last row.
        if (!codeUnitLess(rows.at(row).text, target))
            return static_cast<int>(row);
    }
    return static_cast<int>(rows.size()) - 1;
}

int rowForFind(const RowList &rows, const QString &findText)
{
    if (rows.empty())
        return -1;
    for (size_t row = 0; row < rows.size(); ++row) {
        // An order test, not a search for contained text: "dav" among Adams, Baker and Evans
        // selects Evans.
        if (!foldedLess(rows.at(row).text, findText))
            return static_cast<int>(row);
    }
    return static_cast<int>(rows.size()) - 1;
}
