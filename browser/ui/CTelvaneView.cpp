#include "browser/ui/CTelvaneView.h"

#include "widgets/CommandMap.h"
#include "widgets/ControlIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/Prompter.h"
#include "notes/ui/NotesCommands.h"
#include "editor/ui/EditorCommands.h"
#include "filters/ui/InfraredCommands.h"
#include "pim/ui/ItemEditors.h"
#include "pim/ui/PimCommands.h"
#include "settings/SetupChoices.h"
#include "settings/ui/CSetupDlg.h"
#include "browser/BrowserState.h"
#include "browser/ui/BrowserForm.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/DetailPainter.h"
#include "browser/GroupFields.h"
#include "browser/LaunchTarget.h"
#include "browser/SortOrder.h"
#include "browser/StartState.h"
#include "widgets/TextMeasure.h"
#include "widgets/WaitCursor.h"
#include "device/Device.h"
#include "device/Launcher.h"
#include "filters/ui/CMultiCatDlg.h"
#include "filters/ui/CSearchDlg.h"
#include "res/ids.h"
#include "res/templates/BrowserFormTemplate.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGesture>
#include <QMenu>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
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
    : QWidget(parent), m_settings(settings), m_state(state), m_device(device), m_prompter(prompter),
      m_session(settings, state, device)
{
    setDialogId(this, Ids::IDD_TELVANE_FORM);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPixelSize(11);
    setFont(formFont);
    setFixedSize(DialogUnits::toPixelsX(FormWidthUnits), DialogUnits::toPixelsY(FormHeightUnits));
    createControls();
    // The personal-information service's Display opens our item editors.
    m_session.pim().setItemEditors(makeItemEditors(m_prompter, this));
    m_clock = [] { return OleDate::fromQDateTime(QDateTime::currentDateTime()); };
    grabGesture(Qt::TapAndHoldGesture);
    auto *outsideCheck = new QTimer(this);
    connect(outsideCheck, &QTimer::timeout, this, &CTelvaneView::checkOutsideChanges);
    outsideCheck->start(1000);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            checkOutsideChanges();
    });
}

CTelvaneView::~CTelvaneView() = default;

ContactListModel *CTelvaneView::contactListModel() const { return m_form.contactList->listModel(); }

const RowList &CTelvaneView::rows() const { return m_session.rows(); }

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
    // Always available.
    map.on(Ids::ID_ADD, this, &CTelvaneView::OnAddContact);
    map.on(Ids::ID_EDIT, this, &CTelvaneView::OnEditContact);
    map.on(Ids::ID_DELETE, this, &CTelvaneView::OnDeleteContact);
    map.on(Ids::ID_SET, this, &CTelvaneView::OnSetPreference, &CTelvaneView::OnUpdateSetPreference);
    map.on(Ids::ID_UNSET, this, &CTelvaneView::OnUnsetPreference, &CTelvaneView::OnUpdateUnsetPreference);
    // The list's hold menu.
    for (int choice = 0; choice < 4; ++choice)
        map.on(Ids::ID_LIST_PHONE_NORMAL + choice, [this, choice] { OnListPhoneChoice(choice); });
    map.on(Ids::ID_APPOINTMENT, this, &CTelvaneView::OnAppointment);
    map.on(Ids::ID_TASK, this, &CTelvaneView::OnTask);
    map.on(Ids::ID_SETUP, this, &CTelvaneView::OnSetup);
    map.on(Ids::ID_SEND_IR, this, &CTelvaneView::OnSendIR);
    map.on(Ids::ID_REC_IR, this, &CTelvaneView::OnRecIR);

    connectControls();
}

void CTelvaneView::connectControls()
{
    connect(m_form.contactList, &CContactListBox::selectionChangedByUser, this, &CTelvaneView::LoadSelectedContact);
    connect(m_form.letterTabs, &QTabBar::currentChanged, this, [this] {
        if (!m_settingTabFromCode)
            OnSelChangeLetterTab();
    });
    connect(m_form.findBox, &QLineEdit::textChanged, this, &CTelvaneView::OnChangeFind);
    connect(m_form.categoryBox, &QComboBox::activated, this, [this] {
        WaitCursor wait;
        FilterBySingleCategory();
    });
    connect(m_form.multiCatButton, &QPushButton::clicked, this, &CTelvaneView::OnMultiCat);
    connect(m_form.notesButton, &QPushButton::clicked, this, &CTelvaneView::OnNotes);
    connect(m_form.contactList, &CContactListBox::held, this, &CTelvaneView::OnListHold);
    connect(m_form.pageTabs, &QTabBar::currentChanged, this, [this] {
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
    m_form.findBox->installEventFilter(this);
}

bool CTelvaneView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.findBox) {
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
    m_form.contactList->setTabStop(m_settings.listTabStop);

    // 9-13. Log on and open the contacts, in the store's order.
    for (const QString &sentence : m_session.open())
        m_prompter.information(sentence);
    m_form.contactList->listModel()->setRows(&m_session.rows());

    // 14-15. The saved filter and view mode.
    m_state.filterText = m_settings.categoryFilter;
    updateData(false);
    if (m_state.currentViewMode == ViewMode::Page)
        OnPageView();
    else
        OnSelectView();

    // The check of the file's every page may still run: its verdict is told
    // as soon as it is known.
    watchIntegrity();

    // 16-17. The saved sort command builds the list.
    if (m_state.recordCount < 1)
        return;
    if (m_settings.sortMode == SortMode::Default)
        OnDefaultSort();
    else if (m_settings.sortMode == SortMode::Company)
        OnCompanySort();
    else if (m_settings.sortMode == SortMode::Name)
        OnNameSort();
}

void CTelvaneView::sortBy(SortMode mode)
{
    WaitCursor wait;
    updateData(true);
    showRebuilt(m_session.sortBy(mode));
    emit commandStatesChanged();
}

void CTelvaneView::showRebuilt(bool built)
{
    if (built)
        showBuiltRows();
    else
        OnMultiCat();
}

void CTelvaneView::watchIntegrity()
{
    auto *watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this, watch] {
        const std::optional<QStringList> verdict = m_session.takeIntegrityVerdict();
        if (!verdict)
            return;
        watch->deleteLater();
        watch->stop();
        for (const QString &sentence : *verdict)
            m_prompter.information(sentence);
        if (!verdict->isEmpty())
            showBuiltRows();
    });
    watch->start(20);
}

void CTelvaneView::sortList() { ::sortList(m_session.store(), m_state); }

void CTelvaneView::checkOutsideChanges()
{
    if (QApplication::activeModalWidget())
        return;
    // Any 64-bit value may be an id, so "none selected" is kept apart.
    const std::optional<ObjectId> selected = m_form.contactList->currentSelection() >= 0
        ? std::optional<ObjectId>(m_session.currentContact().oid)
        : std::nullopt;
    const std::optional<int> row = m_session.takeOutsideChanges(selected, m_form.categoryBox->currentText());
    if (!row)
        return;
    showBuiltRows();
    if (*row >= 0)
        selectRow(*row, false);
    emit commandStatesChanged();
}

void CTelvaneView::OnCompanySort() { sortBy(SortMode::Company); }
void CTelvaneView::OnNameSort() { sortBy(SortMode::Name); }

void CTelvaneView::OnDefaultSort() { sortBy(SortMode::Default); }

void CTelvaneView::RebuildForFilterText()
{
    updateData(true);
    showRebuilt(m_session.rebuildForFilterText());
}

void CTelvaneView::RebuildForFilterMode()
{
    updateData(true);
    showRebuilt(m_session.rebuildForFilterMode());
}

void CTelvaneView::buildList()
{
    m_session.buildList();
    showBuiltRows();
}

void CTelvaneView::FilterBySingleCategory()
{
    updateData(true);
    showRebuilt(m_session.filterBySingleCategory());
}

void CTelvaneView::FilterByCategories()
{
    updateData(true);
    m_session.filterByCategories();
    showBuiltRows();
}

void CTelvaneView::OnMultiCat()
{
    updateData(true);
    const CategoryChoice choice = m_session.categoryChoice();
    CMultiCatDlg dialog(this);
    dialog.categoryNames = choice.names;
    dialog.categoryCount = static_cast<int>(choice.names.size());
    dialog.selectionText = QStringLiteral("~");
    dialog.selectedNames = choice.selected;
    dialog.selectedCount = static_cast<int>(choice.selected.size());
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    WaitCursor wait;
    const int chosen = std::clamp(dialog.selectedCount, 0, static_cast<int>(dialog.selectedNames.size()));
    if (!dialog.selectedNames.mid(0, chosen).isEmpty())
        showRebuilt(m_session.chooseCategories(dialog.selectedNames.mid(0, chosen)));
}

void CTelvaneView::OnAddContact()
{
    const int row = m_form.contactList->currentSelection();
    const int top = m_form.contactList->topIndex();
    updateData(false);
    if (OnAddContactCommand(m_session, m_prompter, this))
        rebuildAndReselect(row, top);
}

void CTelvaneView::OnEditContact()
{
    const int row = m_form.contactList->currentSelection();
    if (row < 0)
        return;
    const int top = m_form.contactList->topIndex();
    updateData(false);
    if (OnEditContactCommand(m_session, m_prompter, this)) {
        WaitCursor wait;
        rebuildAndReselect(row, top);
    }
}

void CTelvaneView::OnDeleteContact()
{
    const int row = m_form.contactList->currentSelection();
    if (row < 0)
        return;
    const int top = m_form.contactList->topIndex();
    const int count = m_form.contactList->count();
    if (!OnDeleteContactCommand(m_session, m_prompter))
        return;
    WaitCursor wait;
    if (count == 1) {
        // The last contact the filter showed is gone: every contact again.
        m_state.filterText = QStringLiteral("ALL");
        m_state.activeMultiCategoryCount = 0;
        updateData(false);
    }
    rebuildAndReselect(row, top);
}

void CTelvaneView::rebuildAndReselect(int row, int topRow)
{
    if (m_state.currentSortMode == SortMode::Name)
        OnNameSort();
    else if (m_state.currentSortMode == SortMode::Company)
        OnCompanySort();
    else
        OnDefaultSort();
    reselect(row, topRow);
}

void CTelvaneView::reselect(int row, int topRow)
{
    m_form.contactList->setTopIndex(topRow);
    // The same position; past the end (the last row was deleted) the last row.
    row = std::min(row, m_form.contactList->count() - 1);
    if (row >= 0) {
        m_form.contactList->setCurrentSelection(row);
        LoadSelectedContact();
    }
    emit commandStatesChanged();
}

void CTelvaneView::OnSetPreference()
{
    const int row = m_form.contactList->currentSelection();
    if (row < 0)
        return;
    const int top = m_form.contactList->topIndex();
    const QString preference =
        encodeViewPreference(ViewPreference{m_state.currentFieldIndex, m_state.listPhonePreference});
    if (const Status stored = m_session.storeViewPreference(preference); !stored)
        m_prompter.information(QStringLiteral("The view choice was not stored. %1").arg(stored.message()));
    m_form.contactList->setCurrentSelection(row);
    m_form.contactList->setTopIndex(top);
    LoadSelectedContact();
    emit commandStatesChanged();
}

void CTelvaneView::OnUnsetPreference()
{
    const int row = m_form.contactList->currentSelection();
    if (row < 0)
        return;
    WaitCursor wait;
    const int top = m_form.contactList->topIndex();
    m_state.listPhonePreference = 0;
    if (const Status stored = m_session.storeViewPreference(QString()); !stored)
        m_prompter.information(QStringLiteral("The view choice was not removed. %1").arg(stored.message()));
    RebuildForFilterMode();
    m_form.contactList->setCurrentSelection(row);
    m_form.contactList->setTopIndex(top);
    LoadSelectedContact();
    emit commandStatesChanged();
}

void CTelvaneView::ApplyListPhoneChoice()
{
    const int row = m_form.contactList->currentSelection();
    if (row < 0)
        return;
    const int top = m_form.contactList->topIndex();
    WaitCursor wait;
    OnSetPreference();
    RebuildForFilterMode();
    m_form.contactList->setTopIndex(top);
    m_form.contactList->setCurrentSelection(std::min(row, m_form.contactList->count() - 1));
    LoadSelectedContact();
}

namespace {

// The first unit of a stored preference that chooses the fields.
bool keepsOwnChoice(const QString &preference)
{
    return !preference.isEmpty() && preference.at(0).unicode() >= 1 && preference.at(0).unicode() <= 29;
}

} // namespace

void CTelvaneView::OnUpdateSetPreference(CommandUi &ui)
{
    ui.enable(m_state.currentViewMode == ViewMode::Select);
    if (m_state.recordCount >= 1)
        ui.setCheck(keepsOwnChoice(m_session.currentContact().viewPreference));
}

void CTelvaneView::OnUpdateUnsetPreference(CommandUi &ui)
{
    ui.enable(m_state.currentViewMode == ViewMode::Select);
    if (m_state.recordCount >= 1)
        ui.setCheck(!keepsOwnChoice(m_session.currentContact().viewPreference));
}

void CTelvaneView::OnListHold(const QPoint &globalPoint)
{
    // Only the selected row has the menu.
    const QRect row = m_form.contactList->selectedRowOnScreen();
    if (row.isEmpty() || globalPoint.y() < row.top() || globalPoint.y() > row.bottom())
        return;
    const std::pair<int, const QString *> entries[] = {
        {Ids::ID_LIST_PHONE_NORMAL, &Texts::MenuNormal}, {0, nullptr},
        {Ids::ID_LIST_PHONE_HOME, &Texts::MenuHome},     {Ids::ID_LIST_PHONE_BUSINESS, &Texts::MenuBusiness},
        {Ids::ID_LIST_PHONE_CELL, &Texts::MenuCell},     {0, nullptr},
        {Ids::ID_APPOINTMENT, &Texts::MenuAppointment},  {Ids::ID_TASK, &Texts::MenuTask},
    };
    QMenu menu(window());
    menu.setObjectName(QStringLiteral("contactMenu"));
    menu.setAccessibleName(Texts::ContactMenuName);
    for (const auto &[id, text] : entries) {
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(*text);
        action->setData(id);
    }
    const QAction *chosen = menu.exec(globalPoint);
    if (!chosen)
        return;
    const int id = chosen->data().toInt();
    if (id >= Ids::ID_LIST_PHONE_NORMAL && id <= Ids::ID_LIST_PHONE_CELL)
        OnListPhoneChoice(id - Ids::ID_LIST_PHONE_NORMAL);
    else if (id == Ids::ID_APPOINTMENT)
        OnAppointment();
    else if (id == Ids::ID_TASK)
        OnTask();
}

void CTelvaneView::OnListPhoneChoice(int choice)
{
    m_state.listPhonePreference = choice;
    ApplyListPhoneChoice();
}

void CTelvaneView::OnAppointment() { OnAppointmentCommand(m_session, m_prompter, this); }

void CTelvaneView::OnTask() { OnTaskCommand(m_session, m_prompter, this); }

void CTelvaneView::OnSetup()
{
    updateData(true);
    CSetupDlg dialog(m_prompter, this);
    dialog.choices = setupChoicesFrom(m_settings, m_state.categoryList);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    WaitCursor wait;
    // Stored and written as one: a file that cannot be written leaves the
    // settings in force as they were.
    AppSettings chosen = m_settings;
    static_cast<void>(applySetupChoices(dialog.choices, chosen));
    if (const Status saved = chosen.save(m_device.root().settingsFile(), chosen.viewMode); !saved) {
        m_prompter.information(QStringLiteral("The settings were not saved, so they stay as they were. %1")
                                   .arg(saved.message()));
        return;
    }
    m_settings = chosen;
    m_state.currentViewMode = m_settings.viewMode;
    applyControlColours();
    if (m_settings.viewMode == ViewMode::Page)
        OnPageView();
    else
        OnSelectView();
    m_state.activeMultiCategoryCount = m_settings.multiCategoryCount;
    if (m_state.activeMultiCategoryCount == 0) {
        m_state.filterText = m_settings.categoryFilter;
        updateData(false);
        updateData(true);
    } else {
        m_state.activeMultiCategories = m_settings.multiCategories.mid(0, m_settings.multiCategoryCount);
    }
    update();
    if (m_settings.sortMode == SortMode::Company)
        OnCompanySort();
    else if (m_settings.sortMode == SortMode::Name)
        OnNameSort();
    else
        OnDefaultSort();
}

void CTelvaneView::OnSendIR()
{
    OnSendIRCommand(m_session, m_prompter, m_form.contactList->currentSelection());
}

void CTelvaneView::OnRecIR()
{
    const int row = m_form.contactList->currentSelection();
    const int top = m_form.contactList->topIndex();
    const QString message = OnRecIRCommand(m_session);
    rebuildForFilterModeAt(row, top);
    m_prompter.information(message);
}

void CTelvaneView::ImportVCardFiles(const QStringList &files)
{
    const int row = m_form.contactList->currentSelection();
    const int top = m_form.contactList->topIndex();
    const QString message = importVCardFilesCommand(m_session, files);
    rebuildForFilterModeAt(row, top);
    m_prompter.information(message);
}

void CTelvaneView::rebuildForFilterModeAt(int row, int topRow)
{
    RebuildForFilterMode();
    reselect(row, topRow);
}

void CTelvaneView::OnNotes()
{
    const int row = m_form.contactList->currentSelection();
    if (!editContactNote(m_session, m_prompter, this))
        return;
    m_form.contactList->setCurrentSelection(row);
    LoadSelectedContact();
}

void CTelvaneView::OnSearch()
{
    CSearchDlg dialog(this);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    WaitCursor wait;
    updateData(true);
    showRebuilt(m_session.startSearch(dialog.searchText, dialog.includeGroups));
    emit commandStatesChanged();
}

void CTelvaneView::OnSearchReset()
{
    WaitCursor wait;
    updateData(true);
    showRebuilt(m_session.resetSearch());
    emit commandStatesChanged();
}

void CTelvaneView::OnUpdateSearch(CommandUi &ui)
{
    ui.enable(true);
    ui.setCheck(m_state.searchActive == SearchMode::On);
}

void CTelvaneView::OnUpdateSearchReset(CommandUi &ui)
{
    ui.enable(true);
    ui.setCheck(m_state.searchActive == SearchMode::Off);
}

void CTelvaneView::showBuiltRows()
{
    m_form.contactList->setTabStop(m_settings.listTabStop);
    m_form.contactList->listModel()->setRows(&m_session.rows());

    m_form.categoryBox->clear();
    m_form.categoryBox->addItems(categoryBoxEntries(m_state.categoryList));

    if (m_form.contactList->count() > 0) {
        m_form.contactList->setCurrentSelection(0);
        LoadSelectedContact();
    } else {
        m_session.clearCurrentContact();
        m_detailText.clear();
    }
    updateData(false);
    refreshDetail();
}

void CTelvaneView::LoadSelectedContact()
{
    // 1-9, 13. The session reads the contact and chooses the shown fields.
    const std::optional<ContactShown> shown = m_session.selectRow(m_form.contactList->currentSelection());
    if (!shown)
        return;
    // 10. The letter tab follows the row.
    if (shown->letterTab >= 0)
        selectLetterTab(shown->letterTab);
    // 11-12. The page tab, the note text and the detail box.
    m_detailText = shown->detailText;
    m_settingTabFromCode = true;
    m_form.pageTabs->setCurrentIndex(m_state.currentPageTab);
    m_settingTabFromCode = false;
    followPageTab();
    // 14.
    updateData(false);
    refreshDetail();
}

QChar CTelvaneView::selectedPhoneLetter() const
{
    return m_session.phoneLetterOf(m_form.contactList->currentSelection());
}

void CTelvaneView::pressGroupButton(FieldGroup group)
{
    advanceGroup(group, m_session.currentContact(), selectedPhoneLetter(), m_settings, m_state.currentField);
    refreshDetail();
}

void CTelvaneView::OnCompButton() { pressGroupButton(FieldGroup::CompName); }
void CTelvaneView::OnBusButton() { pressGroupButton(FieldGroup::Tel); }
void CTelvaneView::OnCellButton() { pressGroupButton(FieldGroup::Mobile); }
void CTelvaneView::OnBusAddButton() { pressGroupButton(FieldGroup::Address); }
void CTelvaneView::OnEmailButton() { pressGroupButton(FieldGroup::Web); }
void CTelvaneView::OnCatButton() { pressGroupButton(FieldGroup::Misc); }

void CTelvaneView::OnSelChangePageTab()
{
    m_state.currentPageTab = m_form.pageTabs->currentIndex();
    if (m_state.currentPageTab == MiscPageTab) {
        m_detailText = m_session.currentContact().body;
        updateData(false);
    }
    followPageTab();
    refreshDetail();
}

void CTelvaneView::followPageTab()
{
    m_form.followPageTab(m_state.currentViewMode == ViewMode::Select, m_state.currentPageTab);
}

void CTelvaneView::OnTapAndHold(const QPoint &globalPoint)
{
    const LaunchTarget target =
        launchTargetAt(mapFromGlobal(globalPoint), m_state.currentViewMode, m_state.currentPageTab,
                       m_state.currentField[static_cast<size_t>(FieldGroup::Web)], m_session.currentContact());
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
    m_session.setTextWidth(
        [measure = std::make_shared<TextMeasure>(font)](QStringView text) { return measure->width(text); });
    refreshDetail();
}

DetailDrawing CTelvaneView::detailDrawing() const
{
    const OleDate today = m_clock();
    const bool hasRows = m_form.contactList->count() > 0;
    if (m_state.currentViewMode == ViewMode::Select)
        return selectViewDrawing(m_session.currentContact(), m_state.currentField, selectedPhoneLetter(), hasRows, m_settings,
                                 today);
    return pageViewDrawing(m_session.currentContact(), m_state.currentPageTab, hasRows, m_settings, today);
}

void CTelvaneView::selectLetterTab(int index)
{
    m_settingTabFromCode = true;
    m_form.letterTabs->setCurrentIndex(index);
    m_settingTabFromCode = false;
}

void CTelvaneView::selectRow(int row, bool makeTop)
{
    m_form.contactList->setCurrentSelection(row);
    if (makeTop)
        m_form.contactList->setTopIndex(row);
    else
        m_form.contactList->scrollTo(m_form.contactList->listModel()->index(row));
    LoadSelectedContact();
}

void CTelvaneView::OnSelChangeLetterTab()
{
    const int row = rowForLetter(rows(), m_form.letterTabs->currentIndex());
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
    refreshDetail();
}

void CTelvaneView::OnSetFocusFind() { QGuiApplication::inputMethod()->show(); }
void CTelvaneView::OnKillFocusFind() { QGuiApplication::inputMethod()->hide(); }

void CTelvaneView::updateData(bool fromControls)
{
    if (fromControls) {
        m_findText = m_form.findBox->text();
        // The box stands for the note: its text replaces the note text only
        // where the user changed it, and never while it shows just the start
        // of a long note.
        if (m_form.detailBox->document()->isModified() && !m_form.detailShortened)
            m_detailText = m_form.detailBox->toPlainText();
        m_state.filterText = m_form.categoryBox->currentText();
        return;
    }
    if (m_form.findBox->text() != m_findText)
        m_form.findBox->setText(m_findText);
    m_form.showDetailText(m_detailText);
    int filterIndex = m_form.categoryBox->findText(m_state.filterText, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (filterIndex < 0 && !m_state.filterText.isEmpty()) {
        // A filter the box does not list yet (the saved one, before the first
        // build fills the box) is added, so reading the box back keeps it.
        m_form.categoryBox->addItem(m_state.filterText);
        filterIndex = m_form.categoryBox->count() - 1;
    }
    if (filterIndex >= 0 && m_form.categoryBox->currentIndex() != filterIndex)
        m_form.categoryBox->setCurrentIndex(filterIndex);
}

void CTelvaneView::OnUpdateCompanySort(CommandUi &ui)
{
    ui.setCheck(m_state.currentSortMode == SortMode::Company);
}

void CTelvaneView::OnUpdateNameSort(CommandUi &ui) { ui.setCheck(m_state.currentSortMode == SortMode::Name); }

void CTelvaneView::OnUpdateDefaultSort(CommandUi &ui)
{
    ui.setCheck(m_state.currentSortMode == SortMode::Default);
}

void CTelvaneView::showSelectViewControls(bool visible)
{
    for (QPushButton *button : m_form.groupButtons)
        button->setVisible(visible);
}

void CTelvaneView::OnPageView()
{
    // A page number from outside the six pages opens the first page.
    const int page = m_settings.pageTab >= 0 && m_settings.pageTab < FieldGroupCount ? m_settings.pageTab : 0;
    m_state.currentViewMode = ViewMode::Page;
    m_state.currentPageTab = page;
    m_form.pageTabs->show();
    showSelectViewControls(false);
    m_settingTabFromCode = true;
    m_form.pageTabs->setCurrentIndex(page);
    m_settingTabFromCode = false;
    followPageTab();
    refreshDetail();
}

void CTelvaneView::OnSelectView()
{
    m_state.currentViewMode = ViewMode::Select;
    m_form.pageTabs->hide();
    showSelectViewControls(true);
    followPageTab();
    refreshDetail();
}

void CTelvaneView::OnUpdatePageView(CommandUi &ui) { ui.setCheck(m_state.currentViewMode == ViewMode::Page); }
void CTelvaneView::OnUpdateSelectView(CommandUi &ui) { ui.setCheck(m_state.currentViewMode == ViewMode::Select); }

void CTelvaneView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The form itself, and the static texts on it, show the dialog colour.
    painter.fillRect(rect(), DialogColour);
    if (m_state.currentViewMode == ViewMode::Select)
        DrawSelectView(painter);
    else
        DrawPageView(painter);
}

void CTelvaneView::refreshDetail()
{
    const DetailDrawing drawing = detailDrawing();
    // The indexes follow the fields shown, for "Set".
    if (m_state.currentViewMode == ViewMode::Select)
        m_state.currentFieldIndex = shownFieldIndexes(drawing, m_state.currentFieldIndex);
    m_form.showDrawing(drawing, m_state.currentViewMode == ViewMode::Select);
    // The button opens the selected contact's note: none, nothing to open.
    m_form.notesButton->setEnabled(m_session.currentContact().recordIndex >= 0);
    update();
}

void CTelvaneView::DrawSelectView(QPainter &painter) { paintDetail(painter, detailDrawing(), m_settings); }
void CTelvaneView::DrawPageView(QPainter &painter) { paintDetail(painter, detailDrawing(), m_settings); }

