#include "browser/ui/BrowserForm.h"

#include "browser/ui/CContactListBox.h"
#include "res/ids.h"
#include "res/texts.h"
#include "widgets/ControlIds.h"
#include "widgets/DetailFont.h"
#include "widgets/DialogUnits.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

namespace {

// A tab bar whose tabs all have one fixed size.
class FixedTabBar : public QTabBar
{
public:
    FixedTabBar(QSize tabSize, QWidget *parent) : QTabBar(parent), m_tabSize(tabSize) {}

protected:
    QSize tabSizeHint(int) const override { return m_tabSize; }
    QSize minimumTabSizeHint(int) const override { return m_tabSize; }

private:
    QSize m_tabSize;
};

// The page tabs as the form lays them out: each tab as wide as its caption
// plus one margin, all as high as the bar, side by side from the left. The
// margin is the widest (up to MaxMargin) that lets every tab fit the bar, so
// there is never a scroll arrow; the style is told the same margin, so that
// it draws each caption whole inside its tab.
class PageTabBar : public QTabBar
{
public:
    explicit PageTabBar(QWidget *parent) : QTabBar(parent), m_style(new MarginStyle(this))
    {
        m_style->setParent(this);
        setStyle(m_style);
        setExpanding(false);
        setUsesScrollButtons(false);
        setElideMode(Qt::ElideNone);
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        return QSize(fontMetrics().horizontalAdvance(tabText(index)) + margin(), height());
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

private:
    static constexpr int MaxMargin = 12;
    static constexpr int MinMargin = 2;

    // Answers the tab's horizontal space with the bar's margin.
    class MarginStyle : public QProxyStyle
    {
    public:
        explicit MarginStyle(const PageTabBar *bar) : m_bar(bar) {}
        int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
        {
            if (metric == PM_TabBarTabHSpace && widget == m_bar)
                return m_bar->margin();
            return QProxyStyle::pixelMetric(metric, option, widget);
        }

    private:
        const PageTabBar *m_bar;
    };

    int margin() const
    {
        if (count() == 0)
            return MaxMargin;
        int captions = 0;
        for (int i = 0; i < count(); ++i)
            captions += fontMetrics().horizontalAdvance(tabText(i));
        return std::clamp((width() - captions) / count(), MinMargin, MaxMargin);
    }

    MarginStyle *m_style; // owned by the bar
};

QRect formRect(int x, int y, int width, int height)
{
    return DialogUnits::toPixels(x, y, width, height);
}

struct GroupButtonPlace
{
    FieldGroup group;
    int id;
    const char *caption;
    int x, y, width, height;
};

// The group buttons of the Select View, top to bottom.
constexpr GroupButtonPlace GroupButtons[] = {
    {FieldGroup::CompName, Ids::IDC_COMPNAME_BUTTON, "Comp", 0, 84, 30, 10},
    {FieldGroup::Tel, Ids::IDC_TEL_BUTTON, "Bus", 0, 93, 30, 9},
    {FieldGroup::Mobile, Ids::IDC_MOBILE_BUTTON, "Cell", 0, 101, 30, 10},
    {FieldGroup::Address, Ids::IDC_ADDRESS_BUTTON, "Bus Add", 0, 110, 30, 20},
    {FieldGroup::Web, Ids::IDC_WEB_BUTTON, "Email", 0, 129, 30, 10},
    {FieldGroup::Misc, Ids::IDC_MISC_BUTTON, "Cat", 0, 138, 30, 11},
};

const char *const PageTabTexts[] = {"Com/Name", "Tel", "Mobile", "Add", "Web", "Misc"};

void setColours(QWidget *widget, const QList<QPalette::ColorRole> &backRoles, const QColor &back,
                const QList<QPalette::ColorRole> &textRoles, const QColor &text)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : backRoles)
        palette.setColor(role, back);
    for (const QPalette::ColorRole role : textRoles)
        palette.setColor(role, text);
    widget->setPalette(palette);
}

} // namespace

QColor BrowserLook::fromColorRef(ColorRef colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QString BrowserLook::buttonText(FieldGroup group, const QString &caption)
{
    return group == FieldGroup::Address ? QString(caption).replace(u' ', u'\n') : caption;
}

BrowserForm BrowserForm::build(QWidget *form)
{
    BrowserForm f;
    f.letterTabs = placeControl(new FixedTabBar(QSize(LetterTabWidth, LetterTabHeight), form), Ids::IDC_LETTER_TABS,
                                formRect(0, 0, 160, 12), QStringLiteral("Letters"));
    f.letterTabs->setExpanding(false);
    f.letterTabs->setUsesScrollButtons(true);
    f.letterTabs->setElideMode(Qt::ElideNone);
    for (const QChar letter : Texts::Letters)
        f.letterTabs->addTab(QString(letter));

    f.contactList = placeControl(new CContactListBox(form), Ids::IDC_CONTACT_LIST, formRect(0, 12, 160, 57),
                                 QStringLiteral("Contacts"));

    f.findLabel = placeControl(new QLabel(QStringLiteral("Find"), form), 0, formRect(1, 73, 14, 8),
                               QStringLiteral("Find"));
    f.findBox = placeControl(new QLineEdit(form), Ids::IDC_FIND, formRect(17, 71, 50, 12), QStringLiteral("Find"));
    f.findLabel->setBuddy(f.findBox);

    f.multiCatButton = placeControl(new QPushButton(QStringLiteral("Multi Cat"), form), Ids::IDC_MULTI_CAT,
                                    formRect(68, 71, 31, 12), QStringLiteral("Multi Cat"));

    // A drop-down list 87 units deep when open; closed, it is as high as the find box.
    f.categoryBox = placeControl(new QComboBox(form), Ids::IDC_CATEGORY, formRect(98, 71, 63, 12),
                                 QStringLiteral("Category"));
    f.categoryBox->setEditable(false);
    f.categoryBox->setMaxVisibleItems((DialogUnits::toPixelsY(87 - 12)) / ListRowHeight);

    for (const GroupButtonPlace &entry : GroupButtons) {
        const QString caption = QString::fromLatin1(entry.caption);
        auto *button = placeControl(new QPushButton(form), entry.id,
                                    formRect(entry.x, entry.y, entry.width, entry.height), caption);
        button->setText(BrowserLook::buttonText(entry.group, caption));
        button->setFocusPolicy(Qt::NoFocus);
        f.groupButtons[static_cast<int>(entry.group)] = button;
    }
    f.notesButton = placeControl(new QPushButton(QStringLiteral("Notes"), form), Ids::IDC_NOTES_BUTTON,
                                 formRect(0, 148, 30, 18), QStringLiteral("Notes"));
    f.notesButton->setFocusPolicy(Qt::NoFocus);
    // It opens nothing yet: shown where the notes belong, but not offered.
    f.notesButton->setEnabled(false);

    f.detailBox = placeControl(new QPlainTextEdit(form), Ids::IDC_DETAIL, formRect(32, 148, 129, 18),
                               QStringLiteral("Notes"));
    f.detailBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f.detailBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.detailBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    f.pageTabs = placeControl(new PageTabBar(form), Ids::IDC_PAGE_TABS, formRect(0, 85, 160, 13),
                              QStringLiteral("Pages"));
    for (const char *text : PageTabTexts)
        f.pageTabs->addTab(QString::fromLatin1(text));
    f.pageTabs->hide();
    return f;
}

QFont BrowserForm::applyColours(const AppSettings &settings) const
{
    using BrowserLook::fromColorRef;
    const QColor listBack = fromColorRef(settings.listBackColour);
    const QColor listText = fromColorRef(settings.listTextColour);
    for (QWidget *listControl : {static_cast<QWidget *>(contactList), static_cast<QWidget *>(letterTabs)})
        setColours(listControl, {QPalette::Base, QPalette::Window, QPalette::Button}, listBack,
                   {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}, listText);
    setColours(detailBox, {QPalette::Base}, fromColorRef(settings.viewBackColour), {QPalette::Text},
               fromColorRef(settings.viewTextColour));
    std::array<QPushButton *, FieldGroupCount + 2> buttons{multiCatButton, notesButton};
    std::copy(groupButtons.begin(), groupButtons.end(), buttons.begin() + 2);
    for (QPushButton *button : buttons)
        setColours(button, {QPalette::Button}, BrowserLook::ButtonColour, {}, QColor());
    // The form paints its own background; the "Find" label has none of its
    // own, so it shows the form's.

    const QFont font = detailFont(settings.fontWeight);
    contactList->setFont(font);
    categoryBox->view()->setFont(font);
    detailBox->setFont(font);
    return font;
}
