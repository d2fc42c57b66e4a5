/*
 * Builds the contact browser's form, answers the sort and view-mode commands, and paints the frame
 * around the detail area. Command handlers write the mode, page, sort and field names into the
 * shared BrowserState, show or hide controls and ask for a repaint; paintEvent and the update
 * handlers then read that state back. The constructor creates the controls, and OnInitialUpdate
 * must run afterwards, because until then no view-mode handler has matched the visible controls to
 * the stored mode. Controls are laid out in dialog units, while the painted lines are in pixels.
 */
#include "browser/CTelvaneView.h"

#include "app/CommandMap.h"
#include "app/ControlIds.h"
#include "app/DialogUnits.h"
#include "browser/BrowserState.h"
#include "res/ids.h"
#include "res/texts.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTabBar>

namespace {

// Form template 101, in dialog units.
constexpr int FormWidthUnits = 160;
constexpr int FormHeightUnits = 166; // down to the bottom of the detail box

// A tab bar whose tabs all have one fixed size.
class FixedTabBar : public QTabBar
{
public:
    FixedTabBar(QSize tabSize, QWidget *parent) : QTabBar(parent), m_tabSize(tabSize) {}

protected:
    QSize tabSizeHint(int) const override { return m_tabSize; }
    // Same as the normal hint, so the bar has no smaller size to squeeze a tab to and scrolls when
    // the tabs do not fit.
    QSize minimumTabSizeHint(int) const override { return m_tabSize; }

private:
    QSize m_tabSize;
};

// Gives every row of a list one fixed height.
class FixedRowDelegate : public QStyledItemDelegate
{
public:
    FixedRowDelegate(int rowHeight, QObject *parent) : QStyledItemDelegate(parent), m_rowHeight(rowHeight) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight);
    }

private:
    int m_rowHeight;
};

QRect formRect(int x, int y, int width, int height)
{
    return DialogUnits::toPixels(x, y, width, height);
}

// Places a numbered control of the form.
template <class W>
W *place(W *widget, int id, const QRect &rect, const QString &accessibleName)
{
    if (id != 0)
        setControlId(widget, id);
    widget->setGeometry(rect);
    widget->setAccessibleName(accessibleName);
    return widget;
}

struct GroupButtonSpec
{
    FieldGroup group;
    int id;
    const char *caption;
    // In dialog units. Neighbours in the table overlap by one unit: the first button covers 84 to
    // 94 and the second starts at 93.
    int x, y, width, height;
};

// The group buttons of the Select View, top to bottom.
constexpr GroupButtonSpec GroupButtons[] = {
    {FieldGroup::CompName, Ids::IDC_COMPNAME_BUTTON, "Comp", 0, 84, 30, 10},
    {FieldGroup::Tel, Ids::IDC_TEL_BUTTON, "Bus", 0, 93, 30, 9},
    {FieldGroup::Mobile, Ids::IDC_MOBILE_BUTTON, "Cell", 0, 101, 30, 10},
    {FieldGroup::Address, Ids::IDC_ADDRESS_BUTTON, "Bus Add", 0, 110, 30, 20},
    {FieldGroup::Web, Ids::IDC_WEB_BUTTON, "Email", 0, 129, 30, 10},
    {FieldGroup::Misc, Ids::IDC_MISC_BUTTON, "Cat", 0, 138, 30, 11},
};

// The position is the page number kept in currentPageTab, so the order here must agree with
// MiscPage.
const char *const PageTabTexts[] = {"Com/Name", "Tel", "Mobile", "Add", "Web", "Misc"};
constexpr int MiscPage = 5;

// The lines that frame the detail area, in view pixels (end points included).
struct DetailFrame
{
    QList<QLine> lines;
    QRect box; // outlined and filled with the view background; null when none
};

// Any mode other than 'S' gets the Page View frame, with no box; pageTab matters only there.
DetailFrame detailFrame(char viewMode, int pageTab)
{
    DetailFrame frame;
    frame.lines.append(QLine(0, 111, 239, 111));
    if (viewMode == 'S') {
        frame.box = QRect(45, 136, 195, 134);
        frame.lines.append(QLine(45, 239, 239, 239));
    } else {
        frame.lines.append(QLine(0, 137, 239, 137));
        if (pageTab == MiscPage) {
            frame.lines.append(QLine(45, 239, 239, 239));
            frame.lines.append(QLine(45, 239, 45, 269));
        }
    }
    return frame;
}

// The red part is in the lowest byte: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor fromColorRef(ColorRef colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace

CTelvaneView::CTelvaneView(AppSettings &settings, BrowserState &state, device::Device &device,
                           Prompter &prompter, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_state(state), m_device(device), m_prompter(prompter)
{
    setDialogId(this, Ids::IDD_TELVANE_FORM);
    QFont formFont(QStringLiteral("Tahoma"));
    // A size in pixels does not vary with the screen's resolution setting, and the child controls
    // inherit the font.
    formFont.setPixelSize(11);
    setFont(formFont);
    setFixedSize(DialogUnits::toPixelsX(FormWidthUnits), DialogUnits::toPixelsY(FormHeightUnits));
    createControls();
}

// The controls, the list model and the row delegate have Qt parents, which delete them; the view's
// plain pointers own nothing.
CTelvaneView::~CTelvaneView() = default;

void CTelvaneView::createControls()
{
    m_letterTabs = place(new FixedTabBar(QSize(LetterTabWidth, LetterTabHeight), this), Ids::IDC_LETTER_TABS,
                         formRect(0, 0, 160, 12), QStringLiteral("Letters"));
    m_letterTabs->setExpanding(false);
    m_letterTabs->setUsesScrollButtons(true);
    m_letterTabs->setElideMode(Qt::ElideNone);
    for (const QChar letter : Texts::Letters)
        m_letterTabs->addTab(QString(letter));

    m_contactList = place(new QListView(this), Ids::IDC_CONTACT_LIST, formRect(0, 12, 160, 57),
                          QStringLiteral("Contacts"));
    m_contactListModel = new QStringListModel(this);
    m_contactList->setModel(m_contactListModel);
    // The list does not take ownership of its delegate; parenting it to the list ends both
    // together.
    m_contactList->setItemDelegate(new FixedRowDelegate(ListRowHeight, m_contactList));
    // Lets the list measure one row and use the result for the others; this relies on the
    // delegate's fixed height.
    m_contactList->setUniformItemSizes(true);
    m_contactList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Items of a QStringListModel are editable, so without this a double click would open an
    // editor on the name.
    m_contactList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_contactList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_contactList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_findLabel = place(new QLabel(QStringLiteral("Find"), this), 0, formRect(1, 73, 14, 8), QStringLiteral("Find"));
    m_findBox = place(new QLineEdit(this), Ids::IDC_FIND, formRect(17, 71, 50, 12), QStringLiteral("Find"));
    m_findLabel->setBuddy(m_findBox);

    m_multiCatButton = place(new QPushButton(QStringLiteral("Multi Cat"), this), Ids::IDC_MULTI_CAT,
                             formRect(68, 71, 31, 12), QStringLiteral("Multi Cat"));

    // A drop-down list 87 units deep when open; closed, it is as high as the find box.
    m_categoryBox = place(new QComboBox(this), Ids::IDC_CATEGORY, formRect(98, 71, 63, 12),
                          QStringLiteral("Category"));
    m_categoryBox->setEditable(false);
    // The 75 units below the closed box, in pixels, divided by the row height; integer division
    // drops a part row.
    m_categoryBox->setMaxVisibleItems((DialogUnits::toPixelsY(87 - 12)) / ListRowHeight);

    for (const GroupButtonSpec &spec : GroupButtons) {
        const QString caption = QString::fromLatin1(spec.caption);
        auto *button = place(new QPushButton(this), spec.id, formRect(spec.x, spec.y, spec.width, spec.height),
                             caption);
        // The address button is two lines high: its caption wraps at the space.
        button->setText(spec.group == FieldGroup::Address ? QString(caption).replace(QLatin1Char(' '), QLatin1Char('\n'))
                                                          : caption);
        button->setFocusPolicy(Qt::NoFocus);
        // Filed by the group's enum value, not by its place in the table, since groupButton()
        // looks it up that way.
        m_groupButtons[static_cast<int>(spec.group)] = button;
    }
    m_notesButton = place(new QPushButton(QStringLiteral("Notes"), this), Ids::IDC_NOTES_BUTTON,
                          formRect(0, 148, 30, 18), QStringLiteral("Notes"));
    m_notesButton->setFocusPolicy(Qt::NoFocus);

    m_detailBox = place(new QPlainTextEdit(this), Ids::IDC_DETAIL, formRect(32, 148, 129, 18),
                        QStringLiteral("Notes"));
    m_detailBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_detailBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detailBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_pageTabs = place(new QTabBar(this), Ids::IDC_PAGE_TABS, formRect(0, 85, 160, 13), QStringLiteral("Pages"));
    m_pageTabs->setExpanding(false);
    m_pageTabs->setUsesScrollButtons(true);
    m_pageTabs->setElideMode(Qt::ElideNone);
    for (const char *text : PageTabTexts)
        m_pageTabs->addTab(QString::fromLatin1(text));
    // The bar shares its area with the group buttons, so only one of the two is shown; OnPageView
    // brings it out.
    m_pageTabs->hide();
}

void CTelvaneView::messageMap(CommandMap &map)
{
    // Commands.
    map.on(Ids::ID_COMPANY_SORT, this, &CTelvaneView::OnCompanySort, &CTelvaneView::OnUpdateCompanySort);
    map.on(Ids::ID_NAME_SORT, this, &CTelvaneView::OnNameSort, &CTelvaneView::OnUpdateNameSort);
    map.on(Ids::ID_DEFAULT_SORT, this, &CTelvaneView::OnDefaultSort, &CTelvaneView::OnUpdateDefaultSort);
    map.on(Ids::ID_PAGE_VIEW, this, &CTelvaneView::OnPageView, &CTelvaneView::OnUpdatePageView);
    map.on(Ids::ID_SELECT_VIEW, this, &CTelvaneView::OnSelectView, &CTelvaneView::OnUpdateSelectView);
    // Not connected yet, so shown disabled: ID_SEND_IR, ID_REC_IR, ID_SETUP,
    // ID_DELETE, ID_ADD, ID_EDIT, ID_SEARCH, ID_SEARCH_RESET, ID_SET, ID_UNSET.
    // Each gets its line here, in the form
    //   map.on(Ids::ID_ADD, this, &CTelvaneView::OnAdd, &CTelvaneView::OnUpdateAdd);

    // Control notifications: none connected yet. They are connected here too,
    // e.g. connect(m_letterTabs, &QTabBar::currentChanged, this, ...).
}

void CTelvaneView::OnInitialUpdate()
{
    // Going through the command handler sets controls and state together; a stored mode other than
    // 'P' also becomes 'S' here.
    if (m_state.currentViewMode == 'P')
        OnPageView();
    else
        OnSelectView();
}

// The mode text must be spelled exactly as in OnUpdateCompanySort, whose comparison is
// case-sensitive; otherwise the check mark would not appear.
void CTelvaneView::OnCompanySort()
{
    m_state.currentSortMode = QStringLiteral("Company");
    m_state.currentField[static_cast<int>(FieldGroup::CompName)] = QStringLiteral("Comp");
    update();
}

void CTelvaneView::OnNameSort()
{
    m_state.currentSortMode = QStringLiteral("Name");
    m_state.currentField[static_cast<int>(FieldGroup::CompName)] = QStringLiteral("Name");
    update();
}

// Shows the company field as Company sort does, so only the sort mode tells the two apart.
void CTelvaneView::OnDefaultSort()
{
    m_state.currentSortMode = QStringLiteral("Default");
    m_state.currentField[static_cast<int>(FieldGroup::CompName)] = QStringLiteral("Comp");
    update();
}

void CTelvaneView::OnUpdateCompanySort(CommandUi &ui)
{
    ui.setCheck(m_state.currentSortMode == QLatin1String("Company"));
}

void CTelvaneView::OnUpdateNameSort(CommandUi &ui)
{
    ui.setCheck(m_state.currentSortMode == QLatin1String("Name"));
}

void CTelvaneView::OnUpdateDefaultSort(CommandUi &ui)
{
    ui.setCheck(m_state.currentSortMode == QLatin1String("Default"));
}

// Covers the group buttons only; the Notes button and the detail box also appear on the Misc page,
// so the callers handle them.
void CTelvaneView::showSelectViewControls(bool visible)
{
    for (QPushButton *button : m_groupButtons)
        button->setVisible(visible);
}

void CTelvaneView::OnPageView()
{
    // A page number from outside the six pages opens the first page.
    const int page = m_settings.pageTab >= 0 && m_settings.pageTab < FieldGroupCount ? m_settings.pageTab : 0;
    m_state.currentViewMode = 'P';
    // The checked number goes into the state that paintEvent reads, while the setting is left
    // alone: a saved 9 gives page 0 here and stays 9 there.
    m_state.currentPageTab = page;
    m_pageTabs->show();
    showSelectViewControls(false);
    const bool miscPage = page == MiscPage;
    m_detailBox->setVisible(miscPage);
    m_notesButton->setVisible(miscPage);
    m_pageTabs->setCurrentIndex(page);
    update();
}

void CTelvaneView::OnSelectView()
{
    m_state.currentViewMode = 'S';
    m_pageTabs->hide();
    showSelectViewControls(true);
    // Page View hides these two except on the Misc page, so both must be shown again.
    m_notesButton->show();
    m_detailBox->show();
    update();
}

void CTelvaneView::OnUpdatePageView(CommandUi &ui)
{
    ui.setCheck(m_state.currentViewMode == 'P');
}

void CTelvaneView::OnUpdateSelectView(CommandUi &ui)
{
    ui.setCheck(m_state.currentViewMode == 'S');
}

void CTelvaneView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const DetailFrame frame = detailFrame(m_state.currentViewMode, m_state.currentPageTab);
    painter.setPen(QPen(Qt::black, 0));
    if (!frame.box.isNull()) {
        painter.setBrush(fromColorRef(m_settings.viewBackColour));
        // An outline drawn with drawRect reaches one pixel beyond the rectangle's width and
        // height, so the box is shrunk by one to keep its last edges at x 239 and y 269.
        painter.drawRect(frame.box.adjusted(0, 0, -1, -1));
    }
    // After the fill, which would otherwise cover the line at y 239 that crosses the box.
    for (const QLine &line : frame.lines)
        painter.drawLine(line);
}
