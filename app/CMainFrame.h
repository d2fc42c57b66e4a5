#pragma once

// The main window: a command bar (the menu bar with "&File" and "Tools" and the
// tool bar beside it) over the browser view. Every command is one QAction that
// carries its id in data(); the menu items, tool bar buttons and accelerators
// of one id share it. Commands are routed through the frame's CommandMap,
// which the view, the frame and the application fill from their message-map
// functions.

#include "widgets/CommandMap.h"

#include <QMainWindow>

#include <map>

class CTelvaneView;
class QToolBar;

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    // Takes ownership of `view`, which becomes the central widget; fills the
    // command map from the view's message map, then from the frame's own.
    explicit CMainFrame(CTelvaneView *view, QWidget *parent = nullptr);
    ~CMainFrame() override;

    CTelvaneView *view() const { return m_view; }
    QToolBar *commandBar() const { return m_commandBar; }
    // The command routing. Entries added after construction (the
    // application's) come after the view's and the frame's.
    CommandMap &commandMap() { return m_commands; }

    // The view's first update, then the command states; run once after the
    // frame is made.
    void initialUpdateFrame();

    // Runs the handler of command `id` and refreshes every command's state;
    // false when the command has no handler (nothing runs).
    bool onCommand(int id);
    // Sets every command's enabled and checked state from its update handler.
    // Runs when a menu is about to open and after each command; call it too
    // after changing what an update handler looks at.
    void updateCommandUi();

    // The action of command `id`, or null.
    QAction *commandAction(int id) const;

private:
    // The frame's message map: the view's entries first, then the frame's own.
    void messageMap();
    void createMenus();
    void createCommandBar();
    void createAccelerators();
    QAction *makeCommand(int id, const QString &text);

    void OnAppExit();

    CTelvaneView *m_view;
    QToolBar *m_commandBar = nullptr;
    CommandMap m_commands;
    std::map<int, QAction *> m_actions; // owned by the frame (Qt parent)
};
