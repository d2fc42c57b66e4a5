#pragma once

// The contact browser: the single view of the main frame, the form of template
// 101. The upper half holds the letter tabs over the contact list; in the middle
// sit the find box, the "Multi Cat" button and the category box; the lower half
// is the detail area, in Select View (six group buttons beside the chosen fields
// and the detail box) or Page View (six page tabs over one drawn page).

#include "browser/BrowserSession.h"
#include "browser/DetailDrawing.h"
#include "browser/ListPlace.h"
#include "browser/Selection.h"
#include "browser/ui/BrowserForm.h"
#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "data/PimAccess.h"
#include "editor/ui/EditorCommands.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

struct AppSettings;
struct BrowserState;
class CContactListBox;
class CommandMap;
struct CommandUi;
class ContactListModel;
class Prompter;
class QComboBox;
class QContextMenuEvent;
class QPainter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class SyncRunner;

namespace device {
class Device;
}

class CTelvaneView : public QWidget
{
    Q_OBJECT

public:
    // Builds the form with all its controls. The settings, the working state,
    // the device and the prompter are the program's own, owned by the
    // application, and must outlive the view.
    CTelvaneView(AppSettings &settings, BrowserState &state, device::Device &device, Prompter &prompter,
                 QWidget *parent = nullptr);
    ~CTelvaneView() override;

    // The view's message map: connects every command the view handles, with
    // its update handler, into `map`, and the controls' notifications to their
    // handlers. Called once by the frame, before the frame's own entries.
    void messageMap(CommandMap &map);

    // The browser's first update; the frame runs it once after creating the
    // view. Sets every default, reads the settings file, logs on to the
    // personal-information service, opens the contacts and reads their sort
    // keys, applies the saved view mode and runs the saved sort command, which
    // builds the list and selects its first row. A failed logon or store open
    // is told to the user; the browser then starts with an empty list.
    void OnInitialUpdate();

    // Sort commands. Each sets the working state's sort mode and the field the
    // CompName group shows, orders the list and rebuilds it through the filter
    // in force; the saved sort mode in the settings stays as it is.
    void OnCompanySort();
    void OnNameSort();
    void OnDefaultSort();
    // Check mark while the working state's sort mode is the command's own.
    void OnUpdateCompanySort(CommandUi &ui);
    void OnUpdateNameSort(CommandUi &ui);
    void OnUpdateDefaultSort(CommandUi &ui);

    // View-mode commands. Page View opens the page saved in the settings;
    // only its "Misc" page shows the detail box and the "Notes" button.
    void OnPageView();
    void OnSelectView();
    void OnUpdatePageView(CommandUi &ui);
    void OnUpdateSelectView(CommandUi &ui);

    // List building. buildList is the full build: every contact, the
    // categories collected anew, the category box refilled, the first row
    // selected and loaded. RebuildForFilterText rebuilds through the category
    // filter in force.
    void buildList();
    void RebuildForFilterText();

    // Category filters. FilterBySingleCategory lists the contacts whose
    // categories text holds the category box's name ("ALL" lists all; "MULTI"
    // opens the several-category dialog instead). FilterByCategories lists the
    // contacts that hold any of the active several-category names.
    // RebuildForFilterMode rebuilds by the filter mode in force.
    void FilterBySingleCategory();
    void FilterByCategories();
    void RebuildForFilterMode();
    // The "Multi Cat" button: chooses several categories in a dialog.
    void OnMultiCat();

    // Add, Edit and Delete (Tools menu; Add and Edit on the tool bar too):
    // the editor over a new or the selected contact, then the contact stored;
    // Delete asks first. After a change the sort in force runs again and the
    // list goes back to its place (ListPlace). Edit and Delete do nothing
    // without a selected row.
    void OnAddContact();
    void OnEditContact();
    void OnDeleteContact();
    // After a store or delete: the sort in force runs again (a rebuild
    // through the filter in force), then the list is put back at `place`
    // and the selected row's contact is loaded once.
    void rebuildAt(const ListPlace &place);
    // The place of the list now, to be restored in the order given.
    ListPlace takePlace(ListPlace::Restore restore) const;

    // Set and Un Set (Tools menu; Set on the tool bar): store the fields
    // Select View shows now and the list telephone choice with the selected
    // contact, or remove them. Offered in Select View only; the check mark
    // says whether the selected contact keeps a choice of its own.
    void OnSetPreference();
    void OnUnsetPreference();
    void OnUpdateSetPreference(CommandUi &ui);
    void OnUpdateUnsetPreference(CommandUi &ui);
    // Stores the list telephone choice just made (with the shown fields) and
    // rebuilds the list, keeping the selected and the top row.
    virtual void ApplyListPhoneChoice();

    // A hold on the contact list (pen or right button): on the selected row
    // it opens the menu of telephone choices, appointments and tasks.
    void OnListHold(const QPoint &globalPoint);
    // The menu's commands.
    void OnListPhoneChoice(int choice);
    void OnAppointment();
    void OnTask();

    // "Setup": every preference in the Setup Defaults dialog; after OK they
    // are stored, the settings file is written, and they take effect at once
    // (colours, view, category filter, the list sorted again). A settings
    // file that cannot be written is told, and the settings in force stay as
    // they were.
    void OnSetup();

    // The "Notes" button: edits the selected contact's note in the notes
    // dialog; after OK the note is stored and the contact shown afresh.
    void OnNotes();
    // Beams the selected row's contact; receives the inbox's contacts, then
    // rebuilds by the filter in force and selects the same row again.
    void OnSendIR();
    void OnRecIR();
    // Imports the vCard files the program was opened with (all or none), the
    // same way: rebuilt, reselected, then one message.
    void ImportVCardFiles(const QStringList &files);
    // "Sync" syncs every account with its server, shown in a progress dialog
    // that can stop it; "Sync Accounts..." adds and removes accounts and sets
    // how often the window syncs each by itself (sync/ui/SyncCommands). After
    // either the list is brought in line with the store, the selected
    // contact kept, and what the sync did is told in one message.
    void OnSync();
    void OnSyncAccounts();
    // The window's syncs, one at a time: the commands' and those the accounts
    // ask for every N minutes or at start, which the look at the file starts.
    SyncRunner &syncRunner() const { return *m_sync; }

    // Search: asks for a text and the groups to look in, then lists only the
    // contacts that match inside the filter in force; Search Reset lists them
    // all again. Their check marks show which is in force.
    void OnSearch();
    void OnSearchReset();
    void OnUpdateSearch(CommandUi &ui);
    void OnUpdateSearchReset(CommandUi &ui);
    // Orders the list by the current sort mode (the store's order for "Default").
    void sortList();

    // Makes the selected row's contact the current contact: reads its values,
    // chooses the shown fields, follows with the letter and page tabs and the
    // detail box, and repaints. Does nothing when no row is selected.
    void LoadSelectedContact();
    // The user picked a letter tab: selects the first row at or after it.
    void OnSelChangeLetterTab();
    // The find box's text changed: selects the first row at or after it.
    void OnChangeFind();
    // The find box gained or lost the focus: raises or lowers the input panel.
    void OnSetFocusFind();
    void OnKillFocusFind();

    // The page tab control's selection changed: shows that page; only the
    // "Misc" page shows the detail box, with the contact's note text.
    void OnSelChangePageTab();

    // The group buttons of the Select View: each steps its group to the next
    // field that is not empty for the current contact, and repaints.
    void OnCompButton();
    void OnBusButton();
    void OnCellButton();
    void OnBusAddButton();
    void OnEmailButton();
    void OnCatButton();

    // The stylus was held (or the right mouse button pressed) at `globalPoint`:
    // over an e-mail address of the detail area this starts the mail program
    // addressed to it, over the web page address the web browser on it. The
    // programs come from the environment (see LaunchPrograms); nothing starts
    // elsewhere, for an empty address, or for an address that is not a web
    // address. A failed start is silent.
    void OnTapAndHold(const QPoint &globalPoint);

    // Brings the list in line with the store: when another program changed
    // the file (one query of its data version when nothing changed), or a
    // write left the rows behind, rebuilds the list by the sort, filter and
    // search in force and selects the contact that was selected, wherever its
    // row now is. Runs every second, also while a dialog is open, and
    // whenever the program becomes active. A command on the selected contact
    // takes the contact the row shows when the command begins (the session's
    // scope) and acts on its object id, whatever the list shows meanwhile.
    void checkOutsideChanges();

    // Gives the controls their colours and fonts from the settings: the list and
    // letter tabs in the list colours, the detail box in the view colours, the
    // form and its static texts on the dialog colour, buttons on the button
    // colour, and the detail font in the list boxes and the detail box. Run at
    // start-up and again whenever the settings change.
    void applyControlColours();

    // What the detail area draws now, for the current view mode. Changes
    // nothing; the drawing routines apply the side effects (button captions and
    // indexes, the "Notes" button).
    DetailDrawing detailDrawing() const;
    // The source of `today` for the detail area's ages and days to go; the
    // platform clock unless a test sets another.
    void setClock(std::function<OleDate()> clock) { m_clock = std::move(clock); }

    // Per-identifier reads and writes on the store's current record.
    QString ReadTextProperty(std::uint16_t ident) const { return record().text(ident); }
    CalendarDateTime ReadDateProperty(std::uint16_t ident) const
    {
        return storedDateOrNoDate(record().fileTime(ident));
    }
    void WriteTextProperty(std::uint16_t ident, const QString &value) { record().setText(ident, value); }
    void WriteBlobProperty(std::uint16_t ident, const QByteArray &value) { record().setBlob(ident, value); }
    void WriteDateProperty(std::uint16_t ident, const CalendarDateTime &value)
    {
        record().setFileTime(ident, calendarToFileTime(value));
    }

    // Moves the view's values (find text, detail text, category filter text)
    // between its members and its controls. Towards the controls, a control
    // whose text already equals its member is not written again; the detail
    // box is given the shown form of the note text (DetailBoxText). From the
    // controls, the detail box's text is taken only when the user changed it
    // and it shows the whole note.
    void updateData(bool fromControls);
    // The note text the detail box stands for: the whole note of the current
    // contact, also when the box shows only its start (see DetailBoxText).
    const QString &detailText() const { return m_detailText; }

    // The browser's work without its widgets: the store, the list, the
    // current contact.
    BrowserSession &session() { return m_session; }
    // The store's current record, which the property reads and writes use.
    ContactRecord &record() { return m_session.store().currentRecord(); }
    const ContactRecord &record() const { return m_session.store().currentRecord(); }
    ContactStore &store() { return m_session.store(); }
    PimAccess &pim() { return m_session.pim(); }
    const CurrentContact &currentContact() const { return m_session.currentContact(); }
    // The rows of the contact list, in list order.
    const RowList &rows() const;

    AppSettings &settings() const { return m_settings; }
    BrowserState &state() const { return m_state; }
    device::Device &device() const { return m_device; }
    Prompter &prompter() const { return m_prompter; }

    // The form's controls (owned by the view, never null).
    QTabBar *letterTabs() const { return m_form.letterTabs; }
    CContactListBox *contactList() const { return m_form.contactList; }
    ContactListModel *contactListModel() const;
    QLineEdit *findBox() const { return m_form.findBox; }
    QPushButton *multiCatButton() const { return m_form.multiCatButton; }
    QComboBox *categoryBox() const { return m_form.categoryBox; }
    QPushButton *groupButton(FieldGroup group) const { return m_form.groupButtons[static_cast<int>(group)]; }
    QPushButton *notesButton() const { return m_form.notesButton; }
    QPlainTextEdit *detailBox() const { return m_form.detailBox; }
    QTabBar *pageTabs() const { return m_form.pageTabs; }

    // Height of one row of the contact list, in pixels.
    static constexpr int ListRowHeight = BrowserForm::ListRowHeight;
    // Size of one letter tab, in pixels.
    static constexpr int LetterTabWidth = BrowserForm::LetterTabWidth;
    static constexpr int LetterTabHeight = BrowserForm::LetterTabHeight;

signals:
    // Emitted after the view changed something that the commands' update
    // handlers look at outside a command (a selection, say); the frame then
    // refreshes the tool bar and menu states.
    void commandStatesChanged();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Draws the select view in Select View and the page view otherwise.
    void paintEvent(QPaintEvent *event) override;
    void DrawSelectView(QPainter &painter);
    void DrawPageView(QPainter &painter);

private:
    // The editor's category names and date style.
    EditorChoices editorChoices() const;
    // A rebuild by the filter mode in force, then the list put back at `place`.
    void rebuildForFilterModeAt(const ListPlace &place);
    // After a rebuild: the rows shown and the list put back at `place`, or,
    // when the session built nothing because the categories are to be
    // chosen, the several-category dialog.
    void showRebuiltAt(bool built, const ListPlace &place);
    // After a write that changes no row by itself: the list brought in line
    // with the store, then put back at `place`.
    void settle(const ListPlace &place);
    // Puts the shown rows back at `place` (see ListPlace) and loads the
    // selected row's contact, once; the commands' states brought in line.
    void restore(const ListPlace &place);
    // Loads the contact of the selected `row`; -1: none, the detail empty.
    void loadRow(int row);
    // Stores the fields Select View shows and the list telephone choice as
    // the current contact's view choice (`keep`), or removes it; a failure is
    // told.
    void storeViewChoice(bool keep);
    void createControls();
    // Shows or hides the controls that belong to the Select View only.
    void showSelectViewControls(bool visible);
    // Connects the controls' notifications to their handlers.
    void connectControls();
    // Sets every setting and working value to its start-up default.
    void setDefaults();
    // Puts the session's rows into the list and the collected categories into
    // the category box; selects nothing.
    void showRows();
    // showRows, then selects and loads the first row.
    void showBuiltRows();
    // After a rebuild: shows the rows, or, when the session built nothing
    // because the categories are to be chosen, opens the several-category
    // dialog.
    void showRebuilt(bool built);
    // Tells the verdict of the file's integrity check once it is known; a
    // damaged file leaves the list empty.
    void watchIntegrity();
    // Once the event loop runs (the window painted), has the whole records
    // read in the background and takes them in when they are there; the
    // list stays as it is (see ContactStore::takeWholeRecords).
    void readWholeRecordsSoon();
    // A sort command: orders by `mode` and rebuilds through the filter in force.
    void sortBy(SortMode mode);
    // Brings the group buttons' captions, the fields' indexes and the "Notes"
    // button in step with what the detail area shows, and repaints it.
    void refreshDetail();
    // Steps a group to its next non-empty field and repaints.
    void pressGroupButton(FieldGroup group);
    // The phone-type letter of the selected row.
    QChar selectedPhoneLetter() const;
    // Shows the detail box and the "Notes" button as the page tab wants them.
    void followPageTab();
    void selectLetterTab(int index);
    void selectRow(int row, bool makeTop);

    AppSettings &m_settings;
    BrowserState &m_state;
    device::Device &m_device;
    Prompter &m_prompter;

    // The open contacts, the list and the current contact, for the whole run.
    BrowserSession m_session;
    // The view's values exchanged with its controls.
    QString m_findText;
    QString m_detailText;
    bool m_settingTabFromCode = false;
    std::function<OleDate()> m_clock;

    // The form's controls, made by createControls. The names below are the
    // form's own pointers under the view's member names.
    BrowserForm m_form;

    // Last, so a sync still running is stopped before anything else goes.
    std::unique_ptr<SyncRunner> m_sync;
};
