#pragma once

// The command routing of the program: which handler runs for a command id and
// which update handler decides its enabled and checked state. The view, the
// frame and the application each fill it from their own message-map function.

#include <functional>
#include <map>

// What an update handler may say about one command. A command that has a
// handler starts enabled and without a check state; one without a handler is
// disabled whatever its update handler says.
struct CommandUi
{
    bool enabled = true;
    bool checked = false;
    bool checkSet = false; // true once the update handler has set a check state

    void enable(bool on = true) { enabled = on; }
    void setCheck(bool on = true)
    {
        checked = on;
        checkSet = true;
    }
};

class CommandMap
{
public:
    using Handler = std::function<void()>;
    using Updater = std::function<void(CommandUi &)>;

    // Connects command `id` to `handler` and, optionally, its update handler.
    // The first connection of an id wins (the view is asked first, then the
    // frame, then the application); a later one is refused and returns false.
    // An empty handler connects nothing and returns false.
    bool on(int id, Handler handler, Updater update = {});

    // The same for member functions of `object`, which must outlive the map.
    template <class T>
    bool on(int id, T *object, void (T::*handler)(), void (T::*update)(CommandUi &) = nullptr)
    {
        Updater updater;
        if (update)
            updater = [object, update](CommandUi &ui) { (object->*update)(ui); };
        return on(id, [object, handler] { (object->*handler)(); }, std::move(updater));
    }

    bool hasHandler(int id) const { return m_entries.count(id) != 0; }
    // Runs the handler of `id`; false when the command has none.
    bool dispatch(int id) const;
    // The state the command's update handler gives it now.
    CommandUi state(int id) const;

private:
    struct Entry
    {
        Handler handler;
        Updater update;
    };
    std::map<int, Entry> m_entries;
};
