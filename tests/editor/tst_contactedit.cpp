// The editor's rules without a window: the File As choices and the File As a
// contact gets when none is typed, and what the editor writes into a record
// (its 43 texts, the note and the dates, every other property kept).

#include "data/ContactRecord.h"
#include "data/FieldCatalogue.h"
#include "editor/ContactEdit.h"

#include <QtTest>

#include <set>

class TestContactEdit : public QObject
{
    Q_OBJECT

private slots:
    void fileAsChoices_data();
    void fileAsChoices();
    void fileAsFallback_data();
    void fileAsFallback();
    void editorTextsAreTheCataloguesEditorFields();
    void writeKeepsWhatTheEditorDoesNotShow();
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
    CurrentContact contact;
    takeEditorValues(values, contact);
    QCOMPARE(contact.text(PropId::FileAs), fileAs);
    values.texts.insert(PropId::FileAs, QStringLiteral("Typed"));
    takeEditorValues(values, contact);
    QCOMPARE(contact.text(PropId::FileAs), QStringLiteral("Typed"));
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

void TestContactEdit::writeKeepsWhatTheEditorDoesNotShow()
{
    ContactRecord record(7, QByteArray());
    record.setText(PropId::ViewPreference, QStringLiteral("1234560"));
    record.setText(0x7E55, QStringLiteral("kept"));
    record.setText(PropId::LastName, QStringLiteral("Old"));

    EditorValues values = valuesForAdd();
    values.texts.insert(PropId::LastName, QStringLiteral("New"));
    values.birthday = CalendarDateTime{1990, 5, 17, 13, 45, 0, 0};
    CurrentContact contact;
    takeEditorValues(values, contact);
    writeEditorValues(contact, record);

    QCOMPARE(record.text(PropId::ViewPreference), QStringLiteral("1234560"));
    QCOMPARE(record.text(0x7E55), QStringLiteral("kept"));
    QCOMPARE(record.text(PropId::LastName), QStringLiteral("New"));
    // Empty texts are stored as empty texts, not left out.
    for (const std::uint16_t property : editorTextProperties())
        QVERIFY2(record.has(property), qPrintable(QString::number(property, 16)));
    QCOMPARE(record.blob(PropId::Note), std::optional<QByteArray>(QByteArray()));
    QCOMPARE(record.fileTime(PropId::Anniversary), std::optional<std::int64_t>(NoDateFileTime));
    QCOMPARE(fileTimeToCalendar(*record.fileTime(PropId::Birthday)), (CalendarDateTime{1990, 5, 17, 13, 45, 0, 0}));
}

QTEST_GUILESS_MAIN(TestContactEdit)
#include "tst_contactedit.moc"
