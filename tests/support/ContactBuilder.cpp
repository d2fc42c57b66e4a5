/*
 * Collects the properties of one contact in a record and writes that record to a contact store.
 * The chained setters and the parsed one-line description both fill the same record through a few
 * typed writes, and nothing reaches a store until the record is added. Seeding opens a device and
 * store of its own on a data root and adds a list of built contacts there.
 */
#include "support/ContactBuilder.h"

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/Device.h"
#include "device/PimService.h"
#include "support/TempDataRoot.h"

#include <QTest>

ContactBuilder ContactBuilder::described(const QString &description)
{
    // Empty parts are skipped, so a trailing semicolon is harmless and an empty description gives
    // a builder with nothing set.
    ContactBuilder builder;
    for (const QString &pair : description.split(u';', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0);
        // Takes everything after the first equals sign, so "last=a=b" gives the value "a=b"; a
        // semicolon cannot be part of a value. A key without an equals sign gets an empty value.
        const QString value = pair.section(u'=', 1);
        if (key == QLatin1String("last")) builder.last(value);
        else if (key == QLatin1String("first")) builder.first(value);
        else if (key == QLatin1String("middle")) builder.middle(value);
        else if (key == QLatin1String("company")) builder.company(value);
        else if (key == QLatin1String("fileas")) builder.fileAs(value);
        else if (key == QLatin1String("home")) builder.homeTel(value);
        else if (key == QLatin1String("bus")) builder.businessTel(value);
        else if (key == QLatin1String("cell")) builder.mobileTel(value);
        else if (key == QLatin1String("cat")) builder.categories(value);
        else if (key == QLatin1String("title")) builder.text(PropId::JobTitle, value);
        else if (key == QLatin1String("pref")) {
            // Each number becomes one UTF-16 unit, not its digits: "2,1,3" gives the three
            // characters U+0002, U+0001, U+0003. Text that is not a number becomes unit 0.
            QString units;
            for (const QString &unit : value.split(u','))
                units.append(QChar(static_cast<char16_t>(unit.toInt())));
            builder.viewPreference(units);
        } else {
            // A mistyped key ends the test program at once instead of leaving a property silently
            // unset.
            qFatal("unknown contact key %s", qPrintable(key));
        }
    }
    return builder;
}

ContactBuilder &ContactBuilder::text(std::uint16_t ident, const QString &value)
{
    m_record.setText(ident, value);
    return *this;
}

ContactBuilder &ContactBuilder::last(const QString &value) { return text(PropId::LastName, value); }
ContactBuilder &ContactBuilder::first(const QString &value) { return text(PropId::FirstName, value); }
ContactBuilder &ContactBuilder::middle(const QString &value) { return text(PropId::MiddleName, value); }
ContactBuilder &ContactBuilder::company(const QString &value) { return text(PropId::Company, value); }
ContactBuilder &ContactBuilder::fileAs(const QString &value) { return text(PropId::FileAs, value); }
ContactBuilder &ContactBuilder::homeTel(const QString &value) { return text(PropId::HomeTel, value); }
ContactBuilder &ContactBuilder::businessTel(const QString &value) { return text(PropId::BusinessTel, value); }
ContactBuilder &ContactBuilder::mobileTel(const QString &value) { return text(PropId::MobileTel, value); }
ContactBuilder &ContactBuilder::viewPreference(const QString &value) { return text(PropId::ViewPreference, value); }
ContactBuilder &ContactBuilder::categories(const QString &value) { return text(device::CategoriesPropertyIdent, value); }

ContactBuilder &ContactBuilder::note(const QByteArray &stream)
{
    m_record.setBlob(PropId::Note, stream);
    return *this;
}

ContactBuilder &ContactBuilder::birthday(const CalendarDateTime &value)
{
    m_record.setFileTime(PropId::Birthday, calendarToFileTime(value));
    return *this;
}

ContactBuilder &ContactBuilder::anniversary(const CalendarDateTime &value)
{
    m_record.setFileTime(PropId::Anniversary, calendarToFileTime(value));
    return *this;
}

ObjectId ContactBuilder::addTo(ContactStore &store) const
{
    // Starts at 0 so that the return value is defined even if the store sets no id.
    ObjectId oid = 0;
    const Status status = store.add(m_record, oid);
    // qFail records the failure against the running test but does not end it, so the caller
    // carries on.
    if (!status)
        QTest::qFail(qPrintable(QStringLiteral("adding a contact failed: ") + status.message()), __FILE__, __LINE__);
    return oid;
}

void seedContacts(const TempDataRoot &root, const QList<ContactBuilder> &contacts)
{
    // Declared before the store so that it is destroyed after it.
    device::Device device(root.root());
    ContactStore store;
    if (const Status status = store.open(device); !status) {
        QTest::qFail(qPrintable(QStringLiteral("opening the store failed: ") + status.message()), __FILE__, __LINE__);
        // Needed because qFail returns here; without it the loop would add to a store that did not
        // open.
        return;
    }
    // A refused contact does not stop the loop; the ones after it are still tried.
    for (const ContactBuilder &contact : contacts)
        contact.addTo(store);
}
