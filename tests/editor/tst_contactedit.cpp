// The editor's rules without a window: the File As choices and the File As a
// contact gets when none is typed, and what the editor writes into a record
// (its 43 texts, the note and the dates, every other property kept).

#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"
#include "device/PimService.h"
#include "editor/ContactEdit.h"

#include <QtTest>

#include <set>

namespace {

// The text a change stores for `ident`; nothing when it leaves it alone.
std::optional<QString> storedText(const ContactChange &change, std::uint16_t ident)
{
    for (const auto &[property, value] : change.texts) {
        if (property == ident)
            return value;
    }
    return std::nullopt;
}

} // namespace

class TestContactEdit : public QObject
{
    Q_OBJECT

private slots:
    void fileAsChoices_data();
    void fileAsChoices();
    void fileAsFallback_data();
    void fileAsFallback();
    void editorTextsAreTheCataloguesEditorFields();
    void newContactStoresEverything();
    void editChangesOnlyWhatDiffers();
};

void TestContactEdit::fileAsChoices_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("choices");

    QTest::newRow("last and first") << "Smith" << "John" << "" << "" << QStringList{"Smith, John", "John Smith"};
    QTest::newRow("last and company") << "Smith" << "" << "" << "Acme"
                                      << QStringList{"Smith", "Acme", "Smith (Acme)", "Acme (Smith)"};
    QTest::newRow("first, middle and company")
        << "" << "John" << "Q" << "Acme" << QStringList{"John Q", "Acme", "John Q (Acme)", "Acme (John Q)"};
    QTest::newRow("nothing") << "" << "" << "" << "" << QStringList{};
    QTest::newRow("every part") << "Smith" << "John" << "Q" << "Acme"
                                << QStringList{"Smith, John Q", "John Q Smith", "Acme", "Smith, John Q (Acme)",
                                               "Acme (Smith, John Q)"};
    QTest::newRow("company only") << "" << "" << "" << "Acme" << QStringList{"Acme"};
    QTest::newRow("middle name alone gives nothing") << "" << "" << "Q" << "" << QStringList{};
    // Blanks inside stay; blanks at the end of a form go.
    QTest::newRow("names with blanks") << "van Dyke" << "Mary Ann" << "" << "Dyke & Co "
                                       << QStringList{"van Dyke, Mary Ann", "Mary Ann van Dyke", "Dyke & Co ",
                                                      "van Dyke, Mary Ann (Dyke & Co )", "Dyke & Co  (van Dyke, Mary Ann)"};
    QTest::newRow("trailing blank of a last name") << "Smith " << "" << "" << "" << QStringList{"Smith"};
}

void TestContactEdit::fileAsChoices()
{
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, middle);
    QFETCH(QString, company);
    QFETCH(QStringList, choices);
    QCOMPARE(::fileAsChoices(last, first, middle, company), choices);
}

void TestContactEdit::fileAsFallback_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("fileAs");

    QTest::newRow("nothing") << "" << "" << "" << "" << "";
    QTest::newRow("first name only") << "" << "John" << "" << "" << ", John";
    QTest::newRow("company only") << "" << "" << "" << "Acme" << "Acme";
    QTest::newRow("names and company") << "Smith" << "John" << "Q" << "Acme" << "Smith, John Q";
    QTest::newRow("last name only") << "Smith" << "" << "" << "Acme" << "Smith,";
}

void TestContactEdit::fileAsFallback()
{
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, middle);
    QFETCH(QString, company);
    QFETCH(QString, fileAs);
    QCOMPARE(::fileAsFallback(last, first, middle, company), fileAs);

    // An accepted editor with an empty File As takes it; a typed one stays.
    EditorValues values;
    values.texts = {{PropId::LastName, last}, {PropId::FirstName, first}, {PropId::MiddleName, middle},
                    {PropId::Company, company}};
    QCOMPARE(storedText(editorChange(values, nullptr), PropId::FileAs), std::optional<QString>(fileAs));
    values.texts.insert(PropId::FileAs, QStringLiteral("Typed"));
    QCOMPARE(storedText(editorChange(values, nullptr), PropId::FileAs), std::optional<QString>("Typed"));
}

// The 43 texts are exactly the catalogue's text fields that an editor page shows.
void TestContactEdit::editorTextsAreTheCataloguesEditorFields()
{
    std::set<std::uint16_t> fromCatalogue;
    for (const PropertyInfo &info : contactProperties()) {
        if (info.type == PropType::Text && *info.editorPage != '\0')
            fromCatalogue.insert(info.ident);
    }
    const auto texts = editorTextProperties();
    QCOMPARE(texts.size(), std::size_t(43));
    QCOMPARE(std::set<std::uint16_t>(texts.begin(), texts.end()), fromCatalogue);
}

void TestContactEdit::newContactStoresEverything()
{
    ContactRecord record;
    EditorValues values = valuesForAdd();
    values.texts.insert(PropId::LastName, QStringLiteral("New"));
    values.birthday = CalendarDateTime{1990, 5, 17, 13, 45, 0, 0};
    editorChange(values, nullptr).applyTo(record);

    QCOMPARE(record.text(PropId::LastName), QStringLiteral("New"));
    // Empty texts are stored as empty texts, not left out.
    for (const std::uint16_t property : editorTextProperties())
        QVERIFY2(record.has(property), qPrintable(QString::number(property, 16)));
    QCOMPARE(record.blob(PropId::Note), std::optional<QByteArray>(QByteArray()));
    QCOMPARE(record.fileTime(PropId::Anniversary), std::optional<std::int64_t>(NoDateFileTime));
    QCOMPARE(fileTimeToCalendar(*record.fileTime(PropId::Birthday)), (CalendarDateTime{1990, 5, 17, 13, 45, 0, 0}));
    QCOMPARE(record.text(device::CategoriesPropertyIdent), QString());
}

// An edit names only what the user changed: applied to the record as stored,
// everything else stays byte for byte, whatever the sheet could show.
void TestContactEdit::editChangesOnlyWhatDiffers()
{
    ContactRecord stored(7, QByteArray());
    stored.setText(PropId::ViewPreference, QStringLiteral("1234560"));
    stored.setText(0x7E55, QStringLiteral("kept"));
    stored.setText(PropId::LastName, QStringLiteral("Old"));
    stored.setText(PropId::HomeTel, QStringLiteral("555-9999")); // changed meanwhile by another program
    stored.setText(PropId::WebPage, QStringLiteral("http://a.example\r\nx"));
    stored.setFileTime(PropId::Birthday, calendarToFileTime({1604, 3, 2, 0, 0, 0, 0}));

    EditorValues loaded = valuesForAdd();
    loaded.texts.insert(PropId::LastName, QStringLiteral("Old"));
    loaded.texts.insert(PropId::HomeTel, QStringLiteral("555-0000"));
    loaded.texts.insert(PropId::FileAs, QStringLiteral("Old"));
    loaded.categories = QStringLiteral("Golf");

    // Accepted as loaded: nothing to store.
    QVERIFY(editorChange(loaded, &loaded).isEmpty());

    EditorValues accepted = loaded;
    accepted.texts.insert(PropId::LastName, QStringLiteral("New"));
    accepted.categories = QStringLiteral("Golf, Work");
    const ContactChange change = editorChange(accepted, &loaded);
    QCOMPARE(change.texts.size(), std::size_t(1));
    QCOMPARE(storedText(change, PropId::LastName), std::optional<QString>("New"));
    QCOMPARE(change.categories, std::optional<QString>("Golf, Work"));
    QVERIFY(!change.birthday && !change.anniversary && !change.note && !change.viewPreference);

    ContactRecord edited = stored;
    change.applyTo(edited);
    QCOMPARE(edited.text(PropId::LastName), QStringLiteral("New"));
    // Every other stored property keeps its bytes (a birthday outside the
    // editor's years, a CR LF, another program's telephone)...
    stored.forEachProperty([&edited](const ContactRecord::PropertyView &property) {
        if (property.ident != PropId::LastName)
            QCOMPARE(edited.find(property.ident)->value, property.value);
    });
    // ...and what the contact lacked it now has, as every edit stores it.
    QCOMPARE(edited.text(PropId::Company), QString());
    QVERIFY(edited.has(PropId::Company));
    QCOMPARE(edited.fileTime(PropId::Anniversary), std::optional<std::int64_t>(NoDateFileTime));
    QCOMPARE(edited.blob(PropId::Note), std::optional<QByteArray>(QByteArray()));
}

QTEST_GUILESS_MAIN(TestContactEdit)
#include "tst_contactedit.moc"
