#include "browser/ui/CTelvaneView.h"

#include "widgets/CommandMap.h"
#include "widgets/ControlIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/Prompter.h"
#include "browser/BrowserState.h"
#include "browser/ui/BrowserForm.h"
#include "browser/ui/CContactListBox.h"
#include "browser/CategoryTokenizer.h"
#include "browser/DetailBoxText.h"
#include "widgets/DetailFont.h"
#include "browser/GroupFields.h"
#include "browser/LaunchTarget.h"
#include "browser/ListBuilder.h"
#include "browser/SortOrder.h"
#include "browser/StartState.h"
#include "data/TextOrder.h"
#include "widgets/TextMeasure.h"
#include "widgets/WaitCursor.h"
#include "device/Device.h"
#include "device/Launcher.h"
#include "filters/ui/CMultiCatDlg.h"
#include "filters/ui/CSearchDlg.h"
#include "filters/SearchMatch.h"
#include "res/ids.h"
#include "res/templates/BrowserFormTemplate.h"
#include "res/texts.h"
#include "settings/AppSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGesture>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Form template 101, in dialog units.
constexpr int FormWidthUnits = Templates::Browser.width;
constexpr int FormHeightUnits = Templates::Browser.height; // down to the bottom of the detail box

using BrowserLook::buttonText;
using BrowserLook::DialogColour;
using BrowserLook::fromColorRef;

} // namespace

CTelvaneView::CTelvaneView(AppSettings &settings, BrowserState &state, device::Device &device,
                           Prompter &prompter, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_state(state), m_device(device), m_prompter(prompter)
{
    setDialogId(this, Ids::IDD_TELVANE_FORM);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPixelSize(11);
    setFont(formFont);
    setFixedSize(DialogUnits::toPixelsX(FormWidthUnits), DialogUnits::toPixelsY(FormHeightUnits));
    createControls();
    m_clock = [] { return OleDate::fromQDateTime(QDateTime::currentDateTime()); };
    grabGesture(Qt::TapAndHoldGesture);
    m_builder = std::make_unique<ListBuilder>(m_store, m_pim, m_settings, m_state);
    m_builder->setSearch([this](const ContactRecord &record) { return searchMatches(record); });
    auto *outsideCheck = new QTimer(this);
    connect(outsideCheck, &QTimer::timeout, this, &CTelvaneView::checkOutsideChanges);
    outsideCheck->start(1000);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            checkOutsideChanges();
    });
}

CTelvaneView::~CTelvaneView() = default;

ContactListModel *CTelvaneView::contactListModel() const { return m_contactList->listModel(); }

const std::vector<QString> &CTelvaneView::rows() const { return m_contactList->listModel()->rows(); }

void CTelvaneView::createControls()
{
    m_form = BrowserForm::build(this);
}

void CTelvaneView::messageMap(CommandMap &map)
{
    // Commands.
    map.on(Ids::ID_COMPANY_SORT, this, &CTelvaneView::OnCompanySort, &CTelvaneView::OnUpdateCompanySort);
    map.on(Ids::ID_NAME_SORT, this, &CTelvaneView::OnNameSort, &CTelvaneView::OnUpdateNameSort);
    map.on(Ids::ID_DEFAULT_SORT, this, &CTelvaneView::OnDefaultSort, &CTelvaneView::OnUpdateDefaultSort);
    map.on(Ids::ID_PAGE_VIEW, this, &CTelvaneView::OnPageView, &CTelvaneView::OnUpdatePageView);
    map.on(Ids::ID_SELECT_VIEW, this, &CTelvaneView::OnSelectView, &CTelvaneView::OnUpdateSelectView);
    map.on(Ids::ID_SEARCH, this, &CTelvaneView::OnSearch, &CTelvaneView::OnUpdateSearch);
    map.on(Ids::ID_SEARCH_RESET, this, &CTelvaneView::OnSearchReset, &CTelvaneView::OnUpdateSearchReset);
    // Not connected yet, so shown disabled: ID_SEND_IR, ID_REC_IR, ID_SETUP,
    // ID_DELETE, ID_ADD, ID_EDIT, ID_SET, ID_UNSET.
    // Each gets its line here, in the form
    //   map.on(Ids::ID_ADD, this, &CTelvaneView::OnAdd, &CTelvaneView::OnUpdateAdd);

    connectControls();
}

void CTelvaneView::connectControls()
{
    connect(m_contactList, &CContactListBox::selectionChangedByUser, this, &CTelvaneView::LoadSelectedContact);
    connect(m_letterTabs, &QTabBar::currentChanged, this, [this] {
        if (!m_settingTabFromCode)
            OnSelChangeLetterTab();
    });
    connect(m_findBox, &QLineEdit::textChanged, this, &CTelvaneView::OnChangeFind);
    connect(m_categoryBox, &QComboBox::activated, this, [this] {
        WaitCursor wait;
        FilterBySingleCategory();
    });
    connect(m_multiCatButton, &QPushButton::clicked, this, &CTelvaneView::OnMultiCat);
    connect(m_pageTabs, &QTabBar::currentChanged, this, [this] {
        if (!m_settingTabFromCode)
            OnSelChangePageTab();
    });
    const std::pair<FieldGroup, void (CTelvaneView::*)()> groupHandlers[] = {
        {FieldGroup::CompName, &CTelvaneView::OnCompButton}, {FieldGroup::Tel, &CTelvaneView::OnBusButton},
        {FieldGroup::Mobile, &CTelvaneView::OnCellButton},   {FieldGroup::Address, &CTelvaneView::OnBusAddButton},
        {FieldGroup::Web, &CTelvaneView::OnEmailButton},     {FieldGroup::Misc, &CTelvaneView::OnCatButton},
    };
    for (const auto &[group, handler] : groupHandlers)
        connect(groupButton(group), &QPushButton::clicked, this, handler);
    m_findBox->installEventFilter(this);
}

bool CTelvaneView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_findBox) {
        if (event->type() == QEvent::FocusIn)
            OnSetFocusFind();
        else if (event->type() == QEvent::FocusOut)
            OnKillFocusFind();
    }
    return QWidget::eventFilter(watched, event);
}

void CTelvaneView::setDefaults()
{
    // The two types' own initial values are the start-up defaults: sort
    // "Default", Select View, page 0, no filter, no search, fields Comp, Bus,
    // Cell, Bus, Email1, Cat, telephone letter "H".
    m_settings = AppSettings();
    m_state = BrowserState();
}

void CTelvaneView::OnInitialUpdate()
{
    // 1-4. Defaults, then the settings file over them.
    setDefaults();
    applyStartState(m_settings, m_settings.load(m_device.root().settingsFile()), m_state);
    m_state.filterText.clear();

    // 5-8. The tabs were made with the form; the controls take their colours
    // and the browser font, the list its tab stop.
    applyControlColours();
    m_contactList->setTabStop(m_settings.listTabStop);

    // 9-13. Log on, open the contacts and read their sort keys.
    openStores();
    m_contactList->listModel()->clear();
    scanSortKeys(m_store, m_state);
    initSortOrder(m_state);

    // 14-15. The saved filter and view mode.
    m_state.filterText = m_settings.categoryFilter;
    updateData(false);
    if (m_state.currentViewMode == 'P')
        OnPageView();
    else
        OnSelectView();

    // 16-17. The saved sort command builds the list.
    if (m_state.recordCount < 1)
        return;
    if (m_settings.sortMode == QLatin1String("Default"))
        OnDefaultSort();
    else if (m_settings.sortMode == QLatin1String("Company"))
        OnCompanySort();
    else if (m_settings.sortMode == QLatin1String("Name"))
        OnNameSort();
}

void CTelvaneView::openStores()
{
    const Status logon = m_pim.logon(m_device);
    if (!logon) {
        m_prompter.information(Texts::LogonError);
        // Say in plain words what kept the contacts from opening.
        if (!logon.message().isEmpty())
            m_prompter.information(logon.message());
    } else if (!m_pim.getDefaultFolder(static_cast<int>(PimFolderId::Contacts))) {
        m_prompter.information(Texts::DefaultFolderError);
    }
    if (m_pim.isLoggedOn() && m_store.open(m_device) && m_store.isReadOnly())
        m_prompter.information(m_store.readOnlyNotice());
}

void CTelvaneView::sortAndRebuild(bool sort)
{
    WaitCursor wait;
    refreshOrder(sort);
    RebuildForFilterText();
}

void CTelvaneView::refreshOrder(bool sort)
{
    refreshSortKeys(m_store, m_state);
    initSortOrder(m_state);
    if (sort)
        sortList();
}

void CTelvaneView::sortList() { ::sortList(m_state); }

void CTelvaneView::checkOutsideChanges()
{
    if (!m_store.isOpen() || QApplication::activeModalWidget())
        return;
    const std::uint64_t before = m_store.revision();
    // A failed look is tried again on the next tick; the list stays as it is.
    if (!m_store.refresh() || m_store.revision() == before)
        return;
    // Any 64-bit value may be an id, so "none selected" is kept apart.
    const std::optional<ObjectId> selected =
        m_contactList->currentSelection() >= 0 ? std::optional<ObjectId>(m_currentContact.oid) : std::nullopt;
    refreshOrder(m_state.currentSortMode != QLatin1String("Default"));
    // "MULTI" left in the category box by a cancelled choice names no filter;
    // rather than open the dialog unasked, the list then shows every contact.
    if (m_state.listFilterMode == 'S' && m_categoryBox->currentText() == QLatin1String("MULTI"))
        m_state.listFilterMode = 'N';
    RebuildForFilterMode();
    const int position = selected ? m_store.positionOf(*selected) : -1;
    const auto found = std::find(m_state.rowRecord.begin(), m_state.rowRecord.end(), position);
    if (position >= 0 && found != m_state.rowRecord.end())
        selectRow(static_cast<int>(found - m_state.rowRecord.begin()), false);
    emit commandStatesChanged();
}

bool CTelvaneView::searchMatches(const ContactRecord &record)
{
    if (!m_searchMatcher)
        m_searchMatcher = std::make_unique<SearchMatcher>(SearchCriteria{m_state.searchText, m_state.searchGroups});
    m_state.searchHit = m_searchMatcher->matches(record) ? 'Y' : 'N';
    return m_state.searchHit == 'Y';
}

void CTelvaneView::OnCompanySort()
{
    m_state.currentSortMode = QStringLiteral("Company");
    m_state.currentField[static_cast<int>(FieldGroup::CompName)] = QStringLiteral("Comp");
    sortAndRebuild(true);
    emit commandStatesChanged();
}

void CTelvaneView::OnNameSort()
{
    m_state.currentSortMode = QStringLiteral("Name");
    m_state.currentField[static_cast<int>(FieldGroup::CompName)] = QStringLiteral("Name");
    sortAndRebuild(true);
    emit commandStatesChanged();
}

void CTelvaneView::OnDefaultSort()
{
    m_state.currentSortMode = QStringLiteral("Default");
    m_state.currentField[static_cast<int>(FieldGroup::CompName)] = QStringLiteral("Comp");
    sortAndRebuild(false);
    emit commandStatesChanged();
}

void CTelvaneView::RebuildForFilterText()
{
    if (m_state.activeMultiCategoryCount != 0) {
        FilterByCategories();
        return;
    }
    if (m_state.filterText == QLatin1String("ALL")
        || (m_state.filterText.isEmpty() && m_settings.categoryFilter == QLatin1String("ALL"))) {
        m_state.listFilterMode = 'N';
        buildList();
        return;
    }
    FilterBySingleCategory();
}

void CTelvaneView::RebuildForFilterMode()
{
    switch (m_state.listFilterMode) {
    case 'M':
        FilterByCategories();
        break;
    case 'S':
        FilterBySingleCategory();
        break;
    default:
        buildList();
        break;
    }
}

void CTelvaneView::buildList()
{
    std::vector<QString> rows = m_builder->buildList();
    m_state.filterText = QStringLiteral("ALL");
    showBuiltRows(std::move(rows));
}

void CTelvaneView::FilterBySingleCategory()
{
    updateData(true);
    if (m_state.filterText == QLatin1String("MULTI")) {
        OnMultiCat();
        return;
    }
    m_state.listFilterMode = 'S';
    m_state.activeMultiCategoryCount = 0;
    const QString name = m_state.filterText;
    const bool all = name == QLatin1String("ALL");
    // A contact matches when its categories text holds the name anywhere,
    // case and all: "Work" matches "Homework" too.
    showBuiltRows(m_builder->buildFiltered(
        [&name, all](const QString &categories) { return all || categories.contains(name); }));
}

void CTelvaneView::FilterByCategories()
{
    updateData(true);
    m_state.listFilterMode = 'M';
    const int count = std::clamp(m_state.activeMultiCategoryCount, 0, static_cast<int>(m_state.activeMultiCategories.size()));
    const QStringList names = m_state.activeMultiCategories.mid(0, count);
    std::vector<QString> rows = m_builder->buildFiltered([&names](const QString &categories) {
        for (const QString &name : names) {
            if (categories.contains(name))
                return true;
        }
        return false;
    });
    m_state.filterText = count < 2 ? names.value(0) : QStringLiteral("MULTI");
    showBuiltRows(std::move(rows));
}

void CTelvaneView::OnMultiCat()
{
    updateData(true);
    if (m_state.filterText != QLatin1String("ALL") && m_state.filterText != QLatin1String("MULTI")) {
        m_state.activeMultiCategories = QStringList{m_state.filterText};
        m_state.activeMultiCategoryCount = 1;
    }
    CMultiCatDlg dialog(this);
    // Every non-empty name collected, however many.
    for (const QString &name : std::as_const(m_state.categoryList)) {
        if (!name.isEmpty())
            dialog.categoryNames.append(name);
    }
    dialog.categoryCount = static_cast<int>(dialog.categoryNames.size());
    dialog.selectionText = QStringLiteral("~");
    dialog.selectedCount = std::clamp(m_state.activeMultiCategoryCount, 0,
                                      static_cast<int>(m_state.activeMultiCategories.size()));
    dialog.selectedNames = m_state.activeMultiCategories.mid(0, dialog.selectedCount);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;

    WaitCursor wait;
    const int chosen = std::clamp(dialog.selectedCount, 0, static_cast<int>(dialog.selectedNames.size()));
    if (chosen >= 2) {
        m_state.activeMultiCategories = dialog.selectedNames.mid(0, chosen);
        m_state.activeMultiCategoryCount = chosen;
        FilterByCategories();
    } else if (chosen == 1) {
        m_state.activeMultiCategoryCount = 0;
        m_state.filterText = dialog.selectedNames.first();
        updateData(false);
        FilterBySingleCategory();
    }
}

void CTelvaneView::OnSearch()
{
    CSearchDlg dialog(this);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    WaitCursor wait;
    m_state.searchGroups = dialog.includeGroups;
    m_state.searchText = foldCase(dialog.searchText);
    m_state.searchActive = 'Y';
    m_searchMatcher.reset();
    RebuildForFilterMode();
    emit commandStatesChanged();
}

void CTelvaneView::OnSearchReset()
{
    WaitCursor wait;
    m_state.searchActive = 'N';
    RebuildForFilterMode();
    emit commandStatesChanged();
}

void CTelvaneView::OnUpdateSearch(CommandUi &ui)
{
    ui.enable(true);
    ui.setCheck(m_state.searchActive == 'Y');
}

void CTelvaneView::OnUpdateSearchReset(CommandUi &ui)
{
    ui.enable(true);
    ui.setCheck(m_state.searchActive == 'N');
}

void CTelvaneView::showBuiltRows(std::vector<QString> rows)
{
    m_contactList->setTabStop(m_settings.listTabStop);
    m_contactList->listModel()->setRows(std::move(rows));

    m_categoryBox->clear();
    m_categoryBox->addItems(categoryBoxEntries(m_state.categoryList));

    if (m_contactList->count() > 0) {
        m_contactList->setCurrentSelection(0);
        LoadSelectedContact();
    } else {
        m_currentContact = CurrentContact();
        m_detailText.clear();
    }
    updateData(false);
    update();
}

void CTelvaneView::LoadSelectedContact()
{
    // 1-5, 7. The selected row's contact, its note, its item, its dates.
    const int row = m_contactList->currentSelection();
    if (row < 0 || row >= static_cast<int>(m_state.rowRecord.size()))
        return;
    // A contact that cannot be read shows as an empty one: the current
    // contact then holds no values.
    static_cast<void>(
        loadCurrentContact(m_store, m_pim, m_state.rowRecord[static_cast<size_t>(row)], m_currentContact));
    // 6. The stored view preference.
    applyPreferenceIndexes(m_currentContact.viewPreference, m_state);
    // 8-9. The shown fields.
    const QString rowText = m_contactList->listModel()->rowText(row);
    chooseShownFields(m_currentContact, rowText, m_settings, m_state);
    // 10. The letter tab follows the row.
    if (const int letter = letterTabForRow(rowText); letter >= 0)
        selectLetterTab(letter);
    // 11-12. The page tab, the note text and the detail box.
    m_state.currentPageTab = m_settings.pageTab;
    m_detailText = m_currentContact.body;
    m_settingTabFromCode = true;
    m_pageTabs->setCurrentIndex(m_state.currentPageTab);
    m_settingTabFromCode = false;
    followPageTab();
    // 13. Without a stored preference, groups move off empty fields.
    if (m_currentContact.viewPreference.isEmpty()) {
        SkipEmptyCompName();
        SkipEmptyTel();
        SkipEmptyMobile();
        SkipEmptyAddress();
        SkipEmptyWeb();
        SkipEmptyMisc();
    }
    // 14.
    updateData(false);
    update();
}

QChar CTelvaneView::selectedPhoneLetter() const
{
    const int row = m_contactList->currentSelection();
    return row < 0 ? QChar() : phoneTypeLetter(m_contactList->listModel()->rowText(row));
}

void CTelvaneView::skipEmpty(FieldGroup group)
{
    skipEmptyFields(group, m_currentContact, selectedPhoneLetter(), m_settings, m_state.currentField);
}

void CTelvaneView::SkipEmptyCompName() { skipEmpty(FieldGroup::CompName); }
void CTelvaneView::SkipEmptyTel() { skipEmpty(FieldGroup::Tel); }
void CTelvaneView::SkipEmptyMobile() { skipEmpty(FieldGroup::Mobile); }
void CTelvaneView::SkipEmptyAddress() { skipEmpty(FieldGroup::Address); }
void CTelvaneView::SkipEmptyWeb() { skipEmpty(FieldGroup::Web); }
void CTelvaneView::SkipEmptyMisc() { skipEmpty(FieldGroup::Misc); }

void CTelvaneView::pressGroupButton(FieldGroup group)
{
    advanceGroup(group, m_currentContact, selectedPhoneLetter(), m_settings, m_state.currentField);
    update();
}

void CTelvaneView::OnCompButton() { pressGroupButton(FieldGroup::CompName); }
void CTelvaneView::OnBusButton() { pressGroupButton(FieldGroup::Tel); }
void CTelvaneView::OnCellButton() { pressGroupButton(FieldGroup::Mobile); }
void CTelvaneView::OnBusAddButton() { pressGroupButton(FieldGroup::Address); }
void CTelvaneView::OnEmailButton() { pressGroupButton(FieldGroup::Web); }
void CTelvaneView::OnCatButton() { pressGroupButton(FieldGroup::Misc); }

void CTelvaneView::OnSelChangePageTab()
{
    m_state.currentPageTab = m_pageTabs->currentIndex();
    if (m_state.currentPageTab == MiscPageTab) {
        m_detailText = m_currentContact.body;
        updateData(false);
    }
    followPageTab();
    update();
}

void CTelvaneView::followPageTab()
{
    if (m_state.currentViewMode == 'S') {
        m_detailBox->show();
        m_notesButton->show();
        return;
    }
    const bool miscPage = m_state.currentPageTab == MiscPageTab;
    m_detailBox->setVisible(miscPage);
    m_notesButton->setVisible(miscPage);
}

void CTelvaneView::OnTapAndHold(const QPoint &globalPoint)
{
    const LaunchTarget target =
        launchTargetAt(mapFromGlobal(globalPoint), m_state.currentViewMode, m_state.currentPageTab,
                       m_state.currentField[static_cast<size_t>(FieldGroup::Web)], m_currentContact);
    const LaunchPrograms programs = LaunchPrograms::fromEnvironment();
    if (const std::optional<LaunchCommand> command = launchCommandFor(target, programs))
        Launcher(programs).start(*command);
}

bool CTelvaneView::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event)->gesture(Qt::TapAndHoldGesture);
        // A held right button is answered by the context-menu event instead.
        if (gesture && gesture->state() == Qt::GestureFinished
            && !(QGuiApplication::mouseButtons() & Qt::RightButton)) {
            OnTapAndHold(static_cast<QTapAndHoldGesture *>(gesture)->position().toPoint());
            return true;
        }
    }
    return QWidget::event(event);
}

void CTelvaneView::contextMenuEvent(QContextMenuEvent *event)
{
    OnTapAndHold(event->globalPos());
    event->accept();
}

void CTelvaneView::applyControlColours()
{
    const QFont font = m_form.applyColours(m_settings);
    m_builder->setTextWidth([measure = std::make_shared<TextMeasure>(font)](const QString &text) {
        return measure->width(text);
    });
    update();
}

DetailDrawing CTelvaneView::detailDrawing() const
{
    const OleDate today = m_clock();
    const bool hasRows = m_contactList->count() > 0;
    if (m_state.currentViewMode == 'S')
        return selectViewDrawing(m_currentContact, m_state.currentField, selectedPhoneLetter(), hasRows, m_settings,
                                 today);
    return pageViewDrawing(m_currentContact, m_state.currentPageTab, hasRows, m_settings, today);
}

void CTelvaneView::selectLetterTab(int index)
{
    m_settingTabFromCode = true;
    m_letterTabs->setCurrentIndex(index);
    m_settingTabFromCode = false;
}

void CTelvaneView::selectRow(int row, bool makeTop)
{
    m_contactList->setCurrentSelection(row);
    if (makeTop)
        m_contactList->setTopIndex(row);
    else
        m_contactList->scrollTo(m_contactList->listModel()->index(row));
    LoadSelectedContact();
}

void CTelvaneView::OnSelChangeLetterTab()
{
    const int row = rowForLetter(rows(), m_letterTabs->currentIndex());
    if (row < 0)
        return;
    selectRow(row, true);
}

void CTelvaneView::OnChangeFind()
{
    updateData(true);
    const int row = rowForFind(rows(), m_findText);
    if (row < 0)
        return;
    selectRow(row, false);
    update();
}

void CTelvaneView::OnSetFocusFind() { QGuiApplication::inputMethod()->show(); }

void CTelvaneView::OnKillFocusFind() { QGuiApplication::inputMethod()->hide(); }

void CTelvaneView::updateData(bool fromControls)
{
    if (fromControls) {
        m_findText = m_findBox->text();
        // The box stands for the note: its text replaces the note text only
        // where the user changed it, and never while it shows just the start
        // of a long note.
        if (m_detailBox->document()->isModified() && !m_detailShortened)
            m_detailText = m_detailBox->toPlainText();
        m_state.filterText = m_categoryBox->currentText();
        return;
    }
    if (m_findBox->text() != m_findText)
        m_findBox->setText(m_findText);
    showDetailText();
    int filterIndex = m_categoryBox->findText(m_state.filterText, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (filterIndex < 0 && !m_state.filterText.isEmpty()) {
        // A filter the box does not list yet (the saved one, before the first
        // build fills the box) is added, so reading the box back keeps it.
        m_categoryBox->addItem(m_state.filterText);
        filterIndex = m_categoryBox->count() - 1;
    }
    if (filterIndex >= 0 && m_categoryBox->currentIndex() != filterIndex)
        m_categoryBox->setCurrentIndex(filterIndex);
}

void CTelvaneView::showDetailText()
{
    const DetailBoxText shown = detailBoxText(m_detailText);
    m_detailShortened = shown.shortened;
    const bool boxHoldsIt = m_detailBox->document()->isModified() ? m_detailBox->toPlainText() == shown.text
                                                                  : m_detailShown == shown.text;
    if (boxHoldsIt)
        return;
    // Wrapping at word boundaries costs time in the square of an unbroken
    // run's length, so the box never lays out such a run that way: it wraps
    // anywhere before it takes a text with one, and goes back to word
    // boundaries only after the text without one is in.
    if (shown.wrapAnywhere)
        m_detailBox->setWordWrapMode(QTextOption::WrapAnywhere);
    m_detailBox->setPlainText(shown.text);
    if (!shown.wrapAnywhere)
        m_detailBox->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_detailShown = shown.text;
}

QString CTelvaneView::ReadTextProperty(std::uint16_t ident) const
{
    return m_store.currentRecord().text(ident);
}

CalendarDateTime CTelvaneView::ReadDateProperty(std::uint16_t ident) const
{
    return storedDateOrNoDate(m_store.currentRecord().fileTime(ident));
}

void CTelvaneView::WriteTextProperty(std::uint16_t ident, const QString &value)
{
    m_store.currentRecord().setText(ident, value);
}

void CTelvaneView::WriteBlobProperty(std::uint16_t ident, const QByteArray &value)
{
    m_store.currentRecord().setBlob(ident, value);
}

void CTelvaneView::WriteDateProperty(std::uint16_t ident, const CalendarDateTime &value)
{
    m_store.currentRecord().setFileTime(ident, calendarToFileTime(value));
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
    m_state.currentPageTab = page;
    m_pageTabs->show();
    showSelectViewControls(false);
    m_settingTabFromCode = true;
    m_pageTabs->setCurrentIndex(page);
    m_settingTabFromCode = false;
    followPageTab();
    update();
}

void CTelvaneView::OnSelectView()
{
    m_state.currentViewMode = 'S';
    m_pageTabs->hide();
    showSelectViewControls(true);
    followPageTab();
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
    // The form itself, and the static texts on it, show the dialog colour.
    painter.fillRect(rect(), DialogColour);
    if (m_state.currentViewMode == 'S')
        DrawSelectView(painter);
    else
        DrawPageView(painter);
}

void CTelvaneView::DrawSelectView(QPainter &painter)
{
    const DetailDrawing drawing = detailDrawing();
    // The buttons name the fields now shown, and the indexes follow for "Set".
    for (const FieldGroup group : AllFieldGroups) {
        const std::optional<FieldLine> &line = drawing.groups[static_cast<size_t>(group)];
        if (!line)
            continue;
        m_state.currentFieldIndex[static_cast<size_t>(group)] = line->index;
        const QString text = buttonText(group, line->caption);
        if (groupButton(group)->text() != text) {
            groupButton(group)->setText(text);
            // A screen reader names the button by what it shows now.
            groupButton(group)->setAccessibleName(line->caption);
        }
    }
    paintDetail(painter, drawing);
}

void CTelvaneView::DrawPageView(QPainter &painter)
{
    const DetailDrawing drawing = detailDrawing();
    if (m_notesButton->isVisibleTo(this) != drawing.notesButtonVisible)
        m_notesButton->setVisible(drawing.notesButtonVisible);
    paintDetail(painter, drawing);
}

void CTelvaneView::paintDetail(QPainter &painter, const DetailDrawing &drawing)
{
    const QPen browserPen(Qt::black, 0); // one pixel at any scale
    painter.setPen(browserPen);
    for (const QLine &line : drawing.lines)
        painter.drawLine(line);
    if (!drawing.box.isNull()) {
        painter.setBrush(fromColorRef(m_settings.viewBackColour));
        painter.drawRect(drawing.box.adjusted(0, 0, -1, -1));
    }

    const QFont font = detailFont(m_settings.fontWeight);
    painter.setFont(font);
    painter.setPen(fromColorRef(m_settings.viewTextColour));
    const int ascent = QFontMetrics(font).ascent();
    for (const DrawnText &text : drawing.texts) {
        if (!text.text.isEmpty())
            painter.drawText(text.at.x(), text.at.y() + ascent, text.text);
    }

    painter.setPen(browserPen);
    for (const QLine &line : drawing.closingLines)
        painter.drawLine(line);
}
