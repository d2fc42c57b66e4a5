#pragma once

// The parts of the program that only some runs need, each a module of its
// own beside the program (or, installed, in lib/telvane/), which the
// program's front (app/main.cpp) loads when a run needs it and never
// unloads. The command line of the front itself (--import, --export, --query,
// --help, --version) links Qt Core and SQLite alone, so it loads no library
// of a window, a network or a secret store.
//
// Each part has one entry, which takes the program's arguments as main()
// does and returns the exit status; it makes the Qt application object it
// needs itself (none exists before).

extern "C" {

// The window (telvane-window.so: Qt Widgets, Gui and OpenGL, the sync too):
// the application on a QApplication and its event loop, with the program's
// arguments (vCard files to import).
int telvane_window_main(int argc, char **argv);

// The sync commands (telvane-sync-commands.so: Qt Network, Qt D-Bus, the
// secret store): --sync-add, --sync, --sync-remove and --sync-accounts (see
// sync/SyncCommand.h).
int telvane_sync_main(int argc, char **argv);

}

namespace programparts {

using Entry = int (*)(int argc, char **argv);

// One part: its module's file name, its entry's symbol and, for a failure to
// load it, what it is.
struct Part
{
    const char *file;
    const char *entry;
    const char *what;
};

inline constexpr Part Window{"telvane-window.so", "telvane_window_main", "The window"};
inline constexpr Part SyncCommands{"telvane-sync-commands.so", "telvane_sync_main", "The sync commands"};

} // namespace programparts
