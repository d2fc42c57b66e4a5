/*
 * Keeps at most one handler and updater per command id; on fills the table, while dispatch and
 * state look the id up afresh each call.
 */
#include "widgets/CommandMap.h"

bool CommandMap::on(int id, Handler handler, Updater update)
{
    if (!handler || hasHandler(id))
        return false;
    m_entries.emplace(id, Entry{std::move(handler), std::move(update)});
    return true;
}

bool CommandMap::dispatch(int id) const
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    // Copy: the handler may change the map's owner (a command may close the window).
    const Handler handler = it->second.handler;
    handler();
    return true;
}

CommandUi CommandMap::state(int id) const
{
    CommandUi ui;
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        ui.enabled = false;
        return ui;
    }
    // Calling an empty std::function throws, so a command without an updater keeps the CommandUi
    // defaults.
    if (it->second.update)
        it->second.update(ui);
    return ui;
}
