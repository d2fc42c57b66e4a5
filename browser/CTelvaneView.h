#pragma once

// The contact browser: the single view of the main frame, the form of template
// 101. The upper half holds the letter tabs over the contact list; in the middle
// sit the find box, the "Multi Cat" button and the category box; the lower half
// is the detail area, in Select View (six group buttons beside the chosen fields
// and the detail box) or Page View (six page tabs over one drawn page).

#include "data/FieldCatalogue.h"

#include <QWidget>

#include <array>

struct AppSettings;
struct BrowserState;
class CommandMap;
struct CommandUi;
class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QTabBar;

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
    // view. Applies the view mode held in the working state.
    void OnInitialUpdate();

    // Sort commands. Each sets the working state's sort mode and the field the
    // CompName group shows; the saved sort mode in the settings stays as it is.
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

    AppSettings &settings() const { return m_settings; }
    BrowserState &state() const { return m_state; }
    device::Device &device() const { return m_device; }
    Prompter &prompter() const { return m_prompter; }

    // The form's controls (owned by the view, never null).
    QTabBar *letterTabs() const { return m_letterTabs; }
    QListView *contactList() const { return m_contactList; }
    QStringListModel *contactListModel() const { return m_contactListModel; }
    QLineEdit *findBox() const { return m_findBox; }
    QPushButton *multiCatButton() const { return m_multiCatButton; }
    QComboBox *categoryBox() const { return m_categoryBox; }
    QPushButton *groupButton(FieldGroup group) const { return m_groupButtons[static_cast<int>(group)]; }
    QPushButton *notesButton() const { return m_notesButton; }
    QPlainTextEdit *detailBox() const { return m_detailBox; }
    QTabBar *pageTabs() const { return m_pageTabs; }

    // Height of one row of the contact list, in pixels.
    static constexpr int ListRowHeight = 13;
    // Size of one letter tab, in pixels.
    static constexpr int LetterTabWidth = 15;
    static constexpr int LetterTabHeight = 16;

signals:
    // Emitted after the view changed something that the commands' update
    // handlers look at outside a command (a selection, say); the frame then
    // refreshes the tool bar and menu states.
    void commandStatesChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void createControls();
    // Shows or hides the controls that belong to the Select View only.
    void showSelectViewControls(bool visible);

    AppSettings &m_settings;
    BrowserState &m_state;
    device::Device &m_device;
    Prompter &m_prompter;

    QTabBar *m_letterTabs = nullptr;
    QListView *m_contactList = nullptr;
    QStringListModel *m_contactListModel = nullptr;
    QLabel *m_findLabel = nullptr;
    QLineEdit *m_findBox = nullptr;
    QPushButton *m_multiCatButton = nullptr;
    QComboBox *m_categoryBox = nullptr;
    std::array<QPushButton *, FieldGroupCount> m_groupButtons{};
    QPushButton *m_notesButton = nullptr;
    QPlainTextEdit *m_detailBox = nullptr;
    QTabBar *m_pageTabs = nullptr;
};
