/*
 * Turns the user's commands, the controls' signals and two kinds of timer into calls on the
 * browser session, then shows the result. A command usually notes where the list stands, copies
 * the controls' values into the members, lets the session work and puts the new rows into the list
 * box and category box. The session answers false when categories must be chosen first, and the
 * several-category dialog then takes over. The last step loads the selected contact into the
 * detail area, either at the first row or at the place noted before. Settings and working state
 * are references shared with the session, so the order of reading and writing the controls decides
 * which filter text a rebuild sees.
 */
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
#include "settings/ui/SetupCommand.h"
#include "browser/BrowserState.h"
#include "browser/ui/BrowserForm.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/ListMenu.h"
#include "browser/GroupFields.h"
#include "browser/SortOrder.h"
#include "browser/StartState.h"
#include "widgets/WaitCursor.h"
#include "device/Device.h"
#include "filters/ui/CategoryCommands.h"
#include "filters/ui/CSearchDlg.h"
#include "res/ids.h"
#include "res/templates/BrowserFormTemplate.h"
#include "settings/AppSettings.h"
#include "sync/ui/SyncCommands.h"
#include "sync/ui/SyncRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Form template 101, in dialog units.
constexpr int FormWidthUnits = Templates::Browser.width;
constexpr int FormHeightUnits = Templates::Browser.height; // down to the bottom of the detail box

} // namespace

CTelvaneView::CTelvaneView(AppSettings &settings, BrowserState &state, device::Device &device,
                           Prompter &prompter, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_state(state), m_device(device), m_prompter(prompter),
      m_session(settings, state, device)
{
    setDialogId(this, Ids::IDD_TELVANE_FORM);
    // The size is set in pixels, not points, so the text does not grow with the screen's logical
    // resolution on a form whose size is fixed.
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPixelSize(11);
    setFont(formFont);
    setFixedSize(DialogUnits::toPixelsX(FormWidthUnits), DialogUnits::toPixelsY(FormHeightUnits));
    createControls();
    // The personal-information service's Display opens our item editors.
    m_session.pim().setItemEditors(makeItemEditors(m_prompter, this));
    // Each call reads the platform clock anew, so a browser left running past midnight gets the
    // new day.
    m_clock = [] { return OleDate::fromQDateTime(QDateTime::currentDateTime()); };
    // Qt sends tap-and-hold gesture events to a widget's event() only after the widget has asked
    // for that gesture.
    grabGesture(Qt::TapAndHoldGesture);
    m_sync = std::make_unique<SyncRunner>(m_device, m_prompter, [this] { checkOutsideChanges(); });
    // Both slots hang on one timer and run in the order connected: the list is brought in line
    // with the store before the sync runner gets its tick.
    auto *outsideCheck = new QTimer(this);
    connect(outsideCheck, &QTimer::timeout, this, &CTelvaneView::checkOutsideChanges);
    // The same look starts the syncs the accounts ask for by themselves.
    connect(outsideCheck, &QTimer::timeout, this, [this] { m_sync->tick(); });
    outsideCheck->start(1000);
    // The application object outlives the view. Naming the view as context ends the connection
    // with it, so the lambda cannot run on a destroyed view.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            checkOutsideChanges();
    });
}

// Defined here and not in the header, because destroying the unique_ptr needs the full SyncRunner
// type, which the header only declares.
CTelvaneView::~CTelvaneView() = default;

ContactListModel *CTelvaneView::contactListModel() const { return m_form.contactList->listModel(); }

const RowList &CTelvaneView::rows() const { return m_session.rows(); }

void CTelvaneView::createControls()
{
    m_form = BrowserForm::build(this);
}

// Besides filling the map this connects the controls, and Qt keeps duplicate connections: a second
// call would make each control's handler run twice per signal.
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
    map.on(Ids::ID_SYNC, this, &CTelvaneView::OnSync);
    map.on(Ids::ID_SYNC_ACCOUNTS, this, &CTelvaneView::OnSyncAccounts);

    connectControls();
}

void CTelvaneView::connectControls()
{
    connect(m_form.contactList, &CContactListBox::selectionChangedByUser, this, &CTelvaneView::LoadSelectedContact);
    // QTabBar reports a tab change made by code just like one made by the user. The flag keeps a
    // tab that merely follows the selection from selecting a row in turn.
    connect(m_form.letterTabs, &QTabBar::currentChanged, this, [this] {
        if (!m_settingTabFromCode)
            OnSelChangeLetterTab();
    });
    // Unlike textEdited, textChanged also fires when code sets a different text.
    connect(m_form.findBox, &QLineEdit::textChanged, this, &CTelvaneView::OnChangeFind);
    // The activated signal comes from a user's choice, not from code. So showRows can clear and
    // refill the box without starting another filter run, and picking the same entry again still
    // filters.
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
    // Pairs each group with its handler. The group finds the button through groupButton, so the
    // order of the entries here does not matter.
    const std::pair<FieldGroup, void (CTelvaneView::*)()> groupHandlers[] = {
        {FieldGroup::CompName, &CTelvaneView::OnCompButton}, {FieldGroup::Tel, &CTelvaneView::OnBusButton},
        {FieldGroup::Mobile, &CTelvaneView::OnCellButton},   {FieldGroup::Address, &CTelvaneView::OnBusAddButton},
        {FieldGroup::Web, &CTelvaneView::OnEmailButton},     {FieldGroup::Misc, &CTelvaneView::OnCatButton},
    };
    for (const auto &[group, handler] : groupHandlers)
        connect(groupButton(group), &QPushButton::clicked, this, handler);
    // QLineEdit has no signal for gaining or losing the focus, so the box's events are routed
    // through the view's eventFilter.
    m_form.findBox->installEventFilter(this);
}

// The members are references, so these assignments reset the caller's own objects for everyone who
// holds them.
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
    // The filter text stays empty while the contacts are opened; the saved one is put in force
    // further down.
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
    // Must come before the sort command below. sortBy starts by reading the controls back, so a
    // filter text not yet written to them would be replaced by what they still show.
    updateData(false);
    if (m_state.currentViewMode == ViewMode::Page)
        OnPageView();
    else
        OnSelectView();

    // The check of the file's every page may still run: its verdict is told
    // as soon as it is known.
    watchIntegrity();
    readWholeRecordsSoon();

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

// The controls are read first so that the rebuild uses the filter text now shown. The signal at
// the end lets the check marks follow the new sort mode.
void CTelvaneView::sortBy(SortMode mode)
{
    WaitCursor wait;
    updateData(true);
    showRebuilt(m_session.sortBy(mode));
    emit commandStatesChanged();
}

// OnMultiCat ends in this method again, so the two alternate until the session builds a list or
// the dialog returns no names. In the latter case no new rows are shown.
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
        // There are three outcomes: no value while the check still runs, an empty list when there
        // is nothing to tell, and sentences that are told one by one before the rows are shown
        // afresh.
        const std::optional<QStringList> verdict = m_session.takeIntegrityVerdict();
        if (!verdict)
            return;
        // The timer is still emitting the signal handled here, so it is deleted later, not at
        // once. Stopping it keeps it from firing again if a message below runs its own event loop.
        watch->deleteLater();
        watch->stop();
        for (const QString &sentence : *verdict)
            m_prompter.information(sentence);
        // With an empty verdict the list is not touched, so a selection the user has made
        // meanwhile stays.
        if (!verdict->isEmpty())
            showBuiltRows();
    });
    watch->start(20);
}

void CTelvaneView::readWholeRecordsSoon()
{
    auto *watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this, watch] {
        ContactStore &store = m_session.store();
        // Runs again on each tick until takeWholeRecords returns true, so a repeated call must do
        // no harm.
        store.startReadingWholeRecords();
        if (!store.takeWholeRecords())
            return;
        watch->deleteLater();
        watch->stop();
    });
    watch->start(20);
}

// The leading colons are needed: without them the name would find this member, which takes no
// arguments.
void CTelvaneView::sortList() { ::sortList(m_session.store(), m_state); }

void CTelvaneView::checkOutsideChanges()
{
    // Also while a dialog is open: the command behind it acts on the contact
    // it was opened for, whatever the list shows meanwhile.
    const ListPlace place = takePlace(ListPlace::Restore::TopThenRow);
    // Usually nothing has changed and the method ends here, so the check made every second leaves
    // selection and scrolling alone. The category box's text is read now because showRows clears
    // the box.
    if (!m_session.takeChanges(place, m_form.categoryBox->currentText()))
        return;
    showRows();
    restore(place);
}

// Take the place before the change or the dialog: the timer can rebuild the list while a dialog is
// open. A row below 0 means that no row is selected.
ListPlace CTelvaneView::takePlace(ListPlace::Restore restore) const
{
    return m_session.placeOf(m_form.contactList->currentSelection(), m_form.contactList->topIndex(), restore);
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

// Unlike the filter rebuilds this neither reads the controls first nor can end in the category
// dialog; the rows are shown in any case.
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
    const QStringList chosen = chooseCategoriesInDialog(choice.names, choice.selected, m_prompter, this);
    // No names came back: the method ends without a rebuild. The wait cursor is created after this
    // point, so it does not lie over the dialog.
    if (chosen.isEmpty())
        return;
    WaitCursor wait;
    showRebuilt(m_session.chooseCategories(chosen));
}

void CTelvaneView::OnAddContact()
{
    ContactScope scope = m_session.scope();
    // There is no test for a missing row here, unlike in Edit and Delete, because a contact can be
    // added to an empty list. If rowFor then finds no row, restore selects row 0.
    const ListPlace place = takePlace(ListPlace::Restore::TopThenRow);
    updateData(false);
    if (OnAddContactCommand(scope, editorChoices(), m_prompter, this))
        rebuildAt(place);
    else
        checkOutsideChanges();
}

void CTelvaneView::OnEditContact()
{
    ContactScope scope = m_session.scope();
    const ListPlace place = takePlace(ListPlace::Restore::TopThenRow);
    if (place.row < 0)
        return;
    updateData(false);
    // Even when the command stored nothing the list is checked at once, instead of waiting for the
    // timer's next tick.
    if (!OnEditContactCommand(scope, editorChoices(), m_prompter, this)) {
        checkOutsideChanges();
        return;
    }
    WaitCursor wait;
    rebuildAt(place);
}

void CTelvaneView::OnDeleteContact()
{
    ContactScope scope = m_session.scope();
    const ListPlace place = takePlace(ListPlace::Restore::TopThenRow);
    if (place.row < 0)
        return;
    // Counted before the command runs, while the contact to be deleted is still in the list. A
    // count of 1 then means that the list would be empty afterwards.
    const int count = m_form.contactList->count();
    if (!OnDeleteContactCommand(scope, m_prompter)) {
        checkOutsideChanges();
        return;
    }
    WaitCursor wait;
    if (count == 1) {
        // The last contact the filter showed is gone: every contact again.
        m_session.forgetFilter();
        // The cleared filter must reach the controls now. rebuildAt begins by reading them, and
        // the old category name still in the box would otherwise bring the filter back.
        updateData(false);
    }
    rebuildAt(place);
}

EditorChoices CTelvaneView::editorChoices() const
{
    return EditorChoices{m_state.editorCategoryList, m_settings.dateStyle};
}

void CTelvaneView::rebuildAt(const ListPlace &place)
{
    updateData(true);
    showRebuiltAt(m_session.rebuildInForce(), place);
}

void CTelvaneView::rebuildForFilterModeAt(const ListPlace &place)
{
    updateData(true);
    showRebuiltAt(m_session.rebuildForFilterMode(), place);
}

void CTelvaneView::showRebuiltAt(bool built, const ListPlace &place)
{
    if (!built) {
        // The noted place is dropped on this path: a list built after the dialog is shown by
        // showBuiltRows and starts at its first row.
        OnMultiCat();
        return;
    }
    showRows();
    restore(place);
}

// The place is restored even when no rows changed, because restore also reloads the contact. That
// is how a new note or view choice reaches the detail area. checkOutsideChanges, by contrast,
// stops when nothing changed.
void CTelvaneView::settle(const ListPlace &place)
{
    if (m_session.takeChanges(place, m_form.categoryBox->currentText()))
        showRows();
    restore(place);
}

void CTelvaneView::restore(const ListPlace &place)
{
    CContactListBox *list = m_form.contactList;
    int row = m_session.rowFor(place);
    // No row was selected: the first one, as after any build.
    if (row < 0 && list->count() > 0)
        row = 0;
    // The later call has the last word on the scroll position. With TopThenRow that is the
    // selection, with RowThenTop the old top row. RowOnly matches neither test, so just the
    // selection is set.
    if (place.restore == ListPlace::Restore::TopThenRow)
        list->setTopIndex(place.top);
    list->setCurrentSelection(row);
    if (place.restore == ListPlace::Restore::RowThenTop)
        list->setTopIndex(place.top);
    // Selecting from code does not go through the user's selection signal, so the contact is
    // loaded here. An empty list still has row -1 and gets an empty detail area.
    loadRow(row);
    emit commandStatesChanged();
}

void CTelvaneView::loadRow(int row)
{
    // Only the sign of the row counts here. LoadSelectedContact goes by the list's own selection,
    // so the caller must set that first.
    if (row >= 0) {
        LoadSelectedContact();
        return;
    }
    m_session.clearCurrentContact();
    // The member is emptied before updateData writes it out; otherwise the detail box would keep
    // the text of the contact shown before.
    m_detailText.clear();
    updateData(false);
    refreshDetail();
}

void CTelvaneView::storeViewChoice(bool keep)
{
    // An empty string stands for no choice of its own, so removing is the same store call with
    // nothing in it.
    const QString preference =
        keep ? encodeViewPreference(ViewPreference{m_state.currentFieldIndex, m_state.listPhonePreference}) : QString();
    // A failure is told but not returned, so callers go on and show the list as usual. Both texts
    // go into one arg call, which fills the places in a single pass: a percent sign and digit
    // inside the status message stay as they are. With keep false and the message "Disk full." the
    // user reads "The view choice was not removed. Disk full."
    if (const Status stored = m_session.storeViewPreference(preference); !stored)
        m_prompter.information(QStringLiteral("The view choice was not %1. %2")
                                   .arg(QLatin1String(keep ? "stored" : "removed"), stored.message()));
}

void CTelvaneView::OnSetPreference()
{
    const ListPlace place = takePlace(ListPlace::Restore::RowThenTop);
    if (place.row < 0)
        return;
    storeViewChoice(true);
    settle(place);
}

void CTelvaneView::OnUnsetPreference()
{
    const ListPlace place = takePlace(ListPlace::Restore::RowThenTop);
    if (place.row < 0)
        return;
    WaitCursor wait;
    // storeViewChoice(false) does not look at this value. It is reset so that the working state no
    // longer holds the choice just removed when the list is rebuilt.
    m_state.listPhonePreference = 0;
    storeViewChoice(false);
    rebuildForFilterModeAt(place);
}

// Expects the new choice already in the working state, where storeViewChoice picks it up together
// with the shown fields. Without a selected row nothing is stored or rebuilt, but the working
// state keeps the choice.
void CTelvaneView::ApplyListPhoneChoice()
{
    const ListPlace place = takePlace(ListPlace::Restore::TopThenRow);
    if (place.row < 0)
        return;
    WaitCursor wait;
    storeViewChoice(true);
    rebuildForFilterModeAt(place);
}

void CTelvaneView::OnUpdateSetPreference(CommandUi &ui)
{
    ui.enable(m_state.currentViewMode == ViewMode::Select);
    // Without contacts there is no current contact to ask, so the check mark is left as it was.
    // With one, the marks of Set and Un Set are always opposite, as both test the same stored
    // text.
    if (m_state.recordCount >= 1)
        ui.setCheck(keepsOwnFieldChoice(m_session.currentContact().viewPreference));
}

void CTelvaneView::OnUpdateUnsetPreference(CommandUi &ui)
{
    ui.enable(m_state.currentViewMode == ViewMode::Select);
    if (m_state.recordCount >= 1)
        ui.setCheck(!keepsOwnFieldChoice(m_session.currentContact().viewPreference));
}

void CTelvaneView::OnListHold(const QPoint &globalPoint)
{
    // Only the selected row has the menu.
    const QRect row = m_form.contactList->selectedRowOnScreen();
    // Only the height is compared, so a hold anywhere along the row counts. QRect's bottom is the
    // last pixel inside: a row with top 100 and height 20 covers 100 to 119, and 120 belongs to
    // the next.
    if (row.isEmpty() || globalPoint.y() < row.top() || globalPoint.y() > row.bottom())
        return;
    const int id = runListMenu(window(), globalPoint);
    // The telephone ids must follow one another without gaps, as the loop in messageMap also
    // assumes: the id two above ID_LIST_PHONE_NORMAL gives choice 2. An id that fits none of the
    // branches does nothing.
    if (id >= Ids::ID_LIST_PHONE_NORMAL && id <= Ids::ID_LIST_PHONE_CELL)
        OnListPhoneChoice(id - Ids::ID_LIST_PHONE_NORMAL);
    else if (id == Ids::ID_APPOINTMENT)
        OnAppointment();
    else if (id == Ids::ID_TASK)
        OnTask();
}

void CTelvaneView::OnListPhoneChoice(int choice)
{
    // Set before the call, because ApplyListPhoneChoice takes no argument and reads the choice
    // from here. The menu commands pass 0 to 3.
    m_state.listPhonePreference = choice;
    ApplyListPhoneChoice();
}

void CTelvaneView::OnAppointment()
{
    ContactScope scope = m_session.scope();
    OnAppointmentCommand(scope, m_settings.dateStyle, m_prompter, this);
    checkOutsideChanges();
}

void CTelvaneView::OnTask()
{
    ContactScope scope = m_session.scope();
    OnTaskCommand(scope, m_settings.dateStyle, m_prompter, this);
    checkOutsideChanges();
}

void CTelvaneView::OnSetup()
{
    updateData(true);
    const std::optional<AppSettings> chosen =
        runSetupCommand(m_settings, m_state.categoryList, m_device.root().settingsFile(), m_prompter, this);
    // No value means there is nothing to apply: colours, view and list stay as they are.
    if (!chosen)
        return;
    WaitCursor wait;
    // Must precede the lines below, which read the new view mode and sort mode from m_settings,
    // not from the dialog's result.
    m_session.applySettings(*chosen);
    applyControlColours();
    if (m_settings.viewMode == ViewMode::Page)
        OnPageView();
    else
        OnSelectView();
    // Writes the members to the controls before sortBy reads them back. Otherwise the category
    // box's old text would replace the filter text in force.
    updateData(false);
    update();
    sortBy(m_settings.sortMode);
}

void CTelvaneView::OnSendIR()
{
    ContactScope scope = m_session.scope();
    OnSendIRCommand(scope, m_prompter);
    checkOutsideChanges();
}

void CTelvaneView::OnRecIR()
{
    ContactScope scope = m_session.scope();
    const ListPlace place = takePlace(ListPlace::Restore::TopThenRow);
    const QString message = OnRecIRCommand(scope);
    // Rebuilds whatever the command reports, and before the message, so the list behind the
    // message is already up to date.
    rebuildForFilterModeAt(place);
    m_prompter.information(message);
}

void CTelvaneView::OnSync()
{
    const QString message = OnSyncCommand(*m_sync, this);
    checkOutsideChanges();
    // An empty message means there is nothing to tell. The list has been brought in line before
    // any message appears.
    if (!message.isEmpty())
        m_prompter.information(message);
}

void CTelvaneView::OnSyncAccounts()
{
    OnSyncAccountsCommand(*m_sync, this);
    checkOutsideChanges();
}

void CTelvaneView::ImportVCardFiles(const QStringList &files)
{
    ContactScope scope = m_session.scope();
    const ListPlace place = takePlace(ListPlace::Restore::TopThenRow);
    const QString message = importVCardFilesCommand(scope, files);
    rebuildForFilterModeAt(place);
    m_prompter.information(message);
}

void CTelvaneView::OnNotes()
{
    ContactScope scope = m_session.scope();
    // RowOnly leaves the scroll position to the selection: a new note moves no row, so there is no
    // old top row to put back.
    const ListPlace place = takePlace(ListPlace::Restore::RowOnly);
    if (editContactNote(scope, m_prompter, this))
        settle(place);
    else
        checkOutsideChanges();
}

void CTelvaneView::OnSearch()
{
    CSearchDlg dialog(this);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    WaitCursor wait;
    // The controls are read after the dialog closes, not before it opens, since the timer may have
    // refilled the category box meanwhile.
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

void CTelvaneView::showRows()
{
    m_form.contactList->setTabStop(m_settings.listTabStop);
    m_form.contactList->listModel()->setRows(&m_session.rows());
    // Clearing loses the box's current text, so it has to be read earlier: the rebuilds do that
    // with updateData(true), the checks for changes by passing it to takeChanges.
    m_form.categoryBox->clear();
    m_form.categoryBox->addItems(categoryBoxEntries(m_state.categoryList));
}

void CTelvaneView::showBuiltRows()
{
    showRows();
    // -1 stands for no row. An empty list thus clears the selection, and loadRow then empties the
    // detail area.
    const int first = m_form.contactList->count() > 0 ? 0 : -1;
    m_form.contactList->setCurrentSelection(first);
    loadRow(first);
}

void CTelvaneView::OnUpdateCompanySort(CommandUi &ui)
{
    // Compares the working sort mode, not the saved one, so the mark follows a sort command
    // although the settings keep their own mode.
    ui.setCheck(m_state.currentSortMode == SortMode::Company);
}

void CTelvaneView::OnUpdateNameSort(CommandUi &ui) { ui.setCheck(m_state.currentSortMode == SortMode::Name); }

void CTelvaneView::OnUpdateDefaultSort(CommandUi &ui)
{
    ui.setCheck(m_state.currentSortMode == SortMode::Default);
}

