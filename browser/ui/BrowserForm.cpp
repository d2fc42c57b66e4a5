#include "browser/ui/BrowserForm.h"

#include "browser/DetailBoxText.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CLetterTabCtrl.h"
#include "res/ids.h"
#include "res/templates/BrowserFormTemplate.h"
#include "res/texts.h"
#include "widgets/DetailFont.h"
#include "widgets/DialogTemplate.h"
#include "widgets/DialogUnits.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace {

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

// The group buttons' numbers, by FieldGroup.
constexpr std::array<int, FieldGroupCount> GroupButtonIds = {
    Ids::IDC_COMPNAME_BUTTON, Ids::IDC_TEL_BUTTON, Ids::IDC_MOBILE_BUTTON,
    Ids::IDC_ADDRESS_BUTTON,  Ids::IDC_WEB_BUTTON, Ids::IDC_MISC_BUTTON,
};

// The category box's list, when open, reaches 87 dialog units down from the
// box's top, of which the closed box takes 12.
constexpr int CategoryListUnits = 87 - 12;

// The form's own widgets for the rows the builder would make plainly.
QWidget *makeFormWidget(const Templates::Control &row, QWidget *parent)
{
    switch (row.id) {
    case Ids::IDC_LETTER_TABS:
        return new CLetterTabCtrl(QSize(BrowserForm::LetterTabWidth, BrowserForm::LetterTabHeight), parent);
    case Ids::IDC_CONTACT_LIST:
        return new CContactListBox(parent);
    case Ids::IDC_PAGE_TABS:
        return new PageTabBar(parent);
    default:
        return nullptr;
    }
}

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
    const DialogControls controls = buildControls(form, Templates::Browser.controls, QPoint(0, 0), makeFormWidget);
    BrowserForm f;
    f.letterTabs = controls.get<QTabBar>(Ids::IDC_LETTER_TABS);
    f.contactList = controls.get<CContactListBox>(Ids::IDC_CONTACT_LIST);
    f.findBox = controls.get<QLineEdit>(Ids::IDC_FIND);
    f.multiCatButton = controls.get<QPushButton>(Ids::IDC_MULTI_CAT);
    f.categoryBox = controls.get<QComboBox>(Ids::IDC_CATEGORY);
    for (const FieldGroup group : AllFieldGroups) {
        QPushButton *button = controls.get<QPushButton>(GroupButtonIds[static_cast<size_t>(group)]);
        button->setText(BrowserLook::buttonText(group, button->text()));
        f.groupButtons[static_cast<size_t>(group)] = button;
    }
    f.notesButton = controls.get<QPushButton>(Ids::IDC_NOTES_BUTTON);
    f.detailBox = controls.get<QPlainTextEdit>(Ids::IDC_DETAIL);
    f.pageTabs = controls.get<QTabBar>(Ids::IDC_PAGE_TABS);

    f.letterTabs->setExpanding(false);
    f.letterTabs->setUsesScrollButtons(true);
    f.letterTabs->setElideMode(Qt::ElideNone);
    for (const QChar letter : Texts::Letters)
        f.letterTabs->addTab(QString(letter));

    f.categoryBox->setEditable(false);
    f.categoryBox->setMaxVisibleItems(DialogUnits::toPixelsY(CategoryListUnits) / ListRowHeight);

    f.detailBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f.detailBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.detailBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    for (const QString &text : Texts::PageTabs)
        f.pageTabs->addTab(text);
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

void BrowserForm::showDrawing(const DetailDrawing &drawing, bool selectView) const
{
    if (!selectView) {
        if (notesButton->isVisibleTo(notesButton->parentWidget()) != drawing.notesButtonVisible)
            notesButton->setVisible(drawing.notesButtonVisible);
        return;
    }
    for (const FieldGroup group : AllFieldGroups) {
        const std::optional<FieldLine> &line = drawing.groups[static_cast<size_t>(group)];
        QPushButton *button = groupButtons[static_cast<size_t>(group)];
        if (!line || button->text() == BrowserLook::buttonText(group, line->caption))
            continue;
        button->setText(BrowserLook::buttonText(group, line->caption));
        // A screen reader names the button by what it shows now.
        button->setAccessibleName(line->caption);
    }
}

void BrowserForm::followPageTab(bool selectView, int pageTab) const
{
    const bool shown = selectView || pageTab == MiscPageTab;
    detailBox->setVisible(shown);
    notesButton->setVisible(shown);
}

void BrowserForm::showDetailText(const QString &note)
{
    const DetailBoxText shown = detailBoxText(note);
    detailShortened = shown.shortened;
    const bool boxHoldsIt =
        detailBox->document()->isModified() ? detailBox->toPlainText() == shown.text : detailShown == shown.text;
    if (boxHoldsIt)
        return;
    // Wrapping at word boundaries costs time in the square of an unbroken
    // run's length, so the box never lays out such a run that way: it wraps
    // anywhere before it takes a text with one, and goes back to word
    // boundaries only after the text without one is in.
    if (shown.wrapAnywhere)
        detailBox->setWordWrapMode(QTextOption::WrapAnywhere);
    detailBox->setPlainText(shown.text);
    if (!shown.wrapAnywhere)
        detailBox->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    detailShown = shown.text;
}
