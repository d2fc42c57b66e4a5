/*
 * Builds the window's commands around one table, m_actions, which maps a command id to its single
 * QAction. The menus and the accelerators fill that table through makeCommand(), and the tool bar
 * then reuses entries the menus have already made. A click or key press triggers the action, which
 * calls onCommand(); that dispatches the id through m_commands and afterwards has
 * updateCommandUi() copy the map's states back onto the actions.
 */
#include "app/CMainFrame.h"

#include "widgets/ControlIds.h"
#include "browser/ui/CTelvaneView.h"
#include "widgets/Icons.h"
#include "res/ids.h"
#include "res/texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// One item of a popup menu; id 0 is a separator.
struct MenuItem
{
    // Also the key of the action in m_actions, so a real command can't have the id 0.
    int id;
    const char *text;
};

constexpr MenuItem FileMenu[] = {
    {Ids::ID_APP_ABOUT, "&About"},
    {0, nullptr},
    {Ids::ID_SEND_IR, "Send IR"},
    {Ids::ID_REC_IR, "Rec IR"},
    {Ids::ID_SYNC, "Sync"},
    {Ids::ID_SYNC_ACCOUNTS, "Sync Accounts..."},
    {0, nullptr},
    {Ids::ID_COMPANY_SORT, "Company Sort"},
    {Ids::ID_NAME_SORT, "Name Sort"},
    {Ids::ID_DEFAULT_SORT, "Default Sort"},
    {0, nullptr},
    {Ids::ID_SETUP, "Setup"},
    {0, nullptr},
    {Ids::ID_APP_EXIT, "E&xit"},
};

constexpr MenuItem ToolsMenu[] = {
    {Ids::ID_DELETE, "Delete"},
    {Ids::ID_ADD, "Add"},
    {Ids::ID_EDIT, "Edit"},
    {0, nullptr},
    {Ids::ID_SELECT_VIEW, "Select View"},
    {Ids::ID_PAGE_VIEW, "Page View"},
    {0, nullptr},
    {Ids::ID_SEARCH, "Search"},
    {Ids::ID_SEARCH_RESET, "Search Reset"},
    {0, nullptr},
    {Ids::ID_SET, "Set"},
    {Ids::ID_UNSET, "Un Set"},
};

// The accelerator table: standard commands that have no menu item. Only new
// and open have handlers; the others stay disabled, so their keys reach the
// focused control (an edit box's own cut, copy and paste).
struct Accelerator
{
    int id;
    const char *text;
    QList<QKeySequence> keys;
};

QList<Accelerator> accelerators()
{
    return {
        {Ids::ID_FILE_NEW, "New", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {Ids::ID_FILE_OPEN, "Open", {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {Ids::ID_FILE_SAVE, "Save", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {Ids::ID_EDIT_UNDO, "Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {Ids::ID_EDIT_CUT, "Cut", {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {Ids::ID_EDIT_COPY, "Copy", {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {Ids::ID_EDIT_PASTE, "Paste", {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {Ids::ID_NEXT_PANE, "Next Pane", {QKeySequence(Qt::Key_F6)}},
        {Ids::ID_PREV_PANE, "Previous Pane", {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
    };
}

} // namespace

// The order matters: the tool bar looks up actions that the menus create, and the height taken
// from sizeHint() counts the command bar only once it has been built.
CMainFrame::CMainFrame(CTelvaneView *view, QWidget *parent) : QMainWindow(parent), m_view(view)
{
    setWindowTitle(Texts::AppTitle);
    setWindowIcon(Icons::applicationIcon());
    setCentralWidget(m_view);
    createMenus();
    createCommandBar();
    createAccelerators();
    messageMap();
    connect(m_view, &CTelvaneView::commandStatesChanged, this, &CMainFrame::updateCommandUi);
    // One narrow portrait window: the form's width, and as high as the command
    // bar and the form need.
    setFixedSize(m_view->width(), sizeHint().height());
    // The application adds its own entries after construction, so this pass can't see them;
    // initialUpdateFrame() runs another that does.
    updateCommandUi();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::messageMap()
{
    // The view is asked first.
    m_view->messageMap(m_commands);
    // The frame's own commands.
    m_commands.on(Ids::ID_APP_EXIT, this, &CMainFrame::OnAppExit);
}

// Returns the action already made for `id`, if there is one, and then ignores `text`: the first
// caller's wording stays.
QAction *CMainFrame::makeCommand(int id, const QString &text)
{
    if (QAction *existing = commandAction(id))
        return existing;
    auto *action = new QAction(text, this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { onCommand(id); });
    m_actions.emplace(id, action);
    return action;
}

void CMainFrame::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setNativeMenuBar(false); // the menu belongs in the narrow window itself
    // Taking `items` as a reference to the array keeps its length in the type, so one lambda walks
    // both tables, 14 entries for File and 12 for Tools.
    const auto addPopup = [this, bar](const QString &title, const auto &items) {
        QMenu *menu = bar->addMenu(title);
        for (const MenuItem &item : items) {
            if (item.id == 0)
                menu->addSeparator();
            else
                menu->addAction(makeCommand(item.id, QString::fromLatin1(item.text)));
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUi);
    };
    addPopup(QStringLiteral("&File"), FileMenu);
    addPopup(QStringLiteral("Tools"), ToolsMenu);
}

void CMainFrame::createCommandBar()
{
    // The tool bar sits in the menu bar's row, as one command bar.
    m_commandBar = new QToolBar(QStringLiteral("Command Bar"), this);
    m_commandBar->setObjectName(QStringLiteral("CommandBar"));
    setControlId(m_commandBar, Ids::CommandBarId);
    m_commandBar->setMovable(false);
    m_commandBar->setFloatable(false);
    m_commandBar->setIconSize(QSize(Icons::ToolButtonWidth, Icons::ToolButtonHeight));
    m_commandBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_commandBar->setContentsMargins(0, 0, 0, 0);

    // Works only for ids that createMenus() has already handled: commandAction() gives null for
    // others, and the result is used unchecked.
    const auto addButton = [this](int id, const QIcon &icon) {
        QAction *action = commandAction(id);
        action->setIcon(icon);
        // The same action is also a Tools menu item, which would otherwise show the tool bar's
        // icon.
        action->setIconVisibleInMenu(false);
        m_commandBar->addAction(action);
    };
    addButton(Ids::ID_ADD, Icons::addContact());
    addButton(Ids::ID_EDIT, Icons::editContact());
    m_commandBar->addSeparator();
    addButton(Ids::ID_SET, Icons::setView());
    m_commandBar->addSeparator();
    addButton(Ids::ID_PAGE_VIEW, Icons::pageView());
    addButton(Ids::ID_SELECT_VIEW, Icons::selectView());
    menuBar()->setCornerWidget(m_commandBar, Qt::TopRightCorner);
}

void CMainFrame::createAccelerators()
{
    for (const Accelerator &accelerator : accelerators()) {
        QAction *action = makeCommand(accelerator.id, QString::fromLatin1(accelerator.text));
        action->setShortcuts(accelerator.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only when its action belongs to a widget, and these actions are in no
        // menu or tool bar, so the window itself holds them.
        addAction(action);
    }
}

QAction *CMainFrame::commandAction(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::initialUpdateFrame()
{
    m_view->OnInitialUpdate();
    updateCommandUi();
}

// A handler must not destroy the frame, because m_commands and m_actions are still used after it
// returns.
bool CMainFrame::onCommand(int id)
{
    const bool handled = m_commands.dispatch(id);
    updateCommandUi();
    return handled;
}

void CMainFrame::updateCommandUi()
{
    for (const auto &[id, action] : m_actions) {
        const CommandUi ui = m_commands.state(id);
        action->setEnabled(ui.enabled);
        // An action becomes checkable the first time its state carries a check mark and stays so;
        // later states without one only clear the mark. setChecked() emits toggled(), not
        // triggered(), so refreshing never runs a command.
        if (ui.checkSet) {
            action->setCheckable(true);
            action->setChecked(ui.checked);
        } else if (action->isCheckable()) {
            action->setChecked(false);
        }
    }
}

void CMainFrame::OnAppExit()
{
    // Closing only hides the frame, since it isn't set to delete itself on close; the application
    // object owns it and destroys it later.
    close();
}
