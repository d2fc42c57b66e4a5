// The list and detail font as the running program resolves it: 12 pixels
// high, letters 5 pixels wide on average as the handheld measures them, and
// the settings' bold visibly heavier than their light.

#include "support/UiSupport.h"

#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "widgets/DetailFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

#include <cmath>
#include <memory>

class TestDetailFont : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_program = std::make_unique<TestProgram>(); }
    void cleanup() { m_program.reset(); }

    void resolvedFontHasTheHandheldsSize_data();
    void resolvedFontHasTheHandheldsSize();
    void boldListIsVisiblyHeavierThanLight();

private:
    // Starts the program on a few contacts with the font weight `fontWeight`;
    // null when it does not start.
    CTelvaneView *start(int fontWeight);
    // The ink of the list's rows, drawn unselected: how far each pixel is
    // from the list colour, summed in whole pixels.
    static double listInk(CContactListBox *list);

    std::unique_ptr<TestProgram> m_program;
};

CTelvaneView *TestDetailFont::start(int fontWeight)
{
    seedContacts(m_program->dataRoot(), {
                                            ContactBuilder().last("Smith").first("Jo").homeTel("555-0101"),
                                            ContactBuilder().last("Adams").first("Al").company("Acme"),
                                            ContactBuilder().last("Miller").first("Mo").mobileTel("555-0199"),
                                        });
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    settings.fontWeight = fontWeight;
    settings.listTabStop = fontWeight == 200 ? 99 : 92;
    if (!settings.save(m_program->dataRoot().root().settingsFile(), ViewMode::Select))
        return nullptr;
    return m_program->start() ? m_program->app().view() : nullptr;
}

double TestDetailFont::listInk(CContactListBox *list)
{
    list->setCurrentSelection(-1);
    QImage image(list->viewport()->size(), QImage::Format_RGB32);
    list->viewport()->render(&image);
    const int back = qGray(list->palette().color(QPalette::Base).rgb());
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += std::abs(back - qGray(image.pixel(x, y)));
    return ink / 255.0;
}

void TestDetailFont::resolvedFontHasTheHandheldsSize_data()
{
    QTest::addColumn<int>("fontWeight");
    QTest::newRow("bold") << 700;
    QTest::newRow("light") << 200;
}

void TestDetailFont::resolvedFontHasTheHandheldsSize()
{
    QFETCH(int, fontWeight);
    CTelvaneView *view = start(fontWeight);
    QVERIFY(view);
    const QFont listFont = view->contactList()->font();
    QCOMPARE(view->detailBox()->font(), listFont);

    const QFontInfo resolved(listFont);
    // The program brings its Tahoma-metric face where the system has one.
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        QCOMPARE(resolved.family(), QStringLiteral("Tahoma"));
    QCOMPARE(resolved.pixelSize(), 12);
    QCOMPARE(resolved.bold(), fontWeight == 700);

    // The handheld's average: the letters weighted by their frequency.
    const double average = letterAverage(listFont);
    QVERIFY2(std::abs(average - 5.0) <= 0.15, qPrintable(QString::number(average)));
    // The plain mean of the letters is a tenth or so wider than that; a font
    // fitted to an average over every glyph of the face (or none at all)
    // leaves it far outside.
    const QFontMetricsF metrics(listFont);
    double sum = 0;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter)
        sum += metrics.horizontalAdvance(QChar(letter));
    const double mean = sum / 26;
    QVERIFY2(mean >= 5.2 && mean <= 6.0, qPrintable(QString::number(mean)));
}

void TestDetailFont::boldListIsVisiblyHeavierThanLight()
{
    CTelvaneView *view = start(200);
    QVERIFY(view);
    const double light = listInk(view->contactList());
    QVERIFY(light > 0);

    m_program = std::make_unique<TestProgram>();
    view = start(700);
    QVERIFY(view);
    const double bold = listInk(view->contactList());
    // The same rows at the same average width: a bold face leaves half as much
    // ink again or more; one that only sets its letters wider leaves the same.
    QVERIFY2(bold >= 1.3 * light, qPrintable(QStringLiteral("%1 / %2").arg(bold).arg(light)));
}

QTEST_MAIN(TestDetailFont)
#include "tst_detailfont.moc"
