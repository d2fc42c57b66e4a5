#pragma once

// One row of the appointments or tasks dialog's lists: the text shown and the
// stored id of the item it shows. Commands on a row find the item by that id,
// so a row stays tied to its item whatever else changes in the folder.

#include <QString>

#include <cstdint>

struct ItemRow
{
    QString text;
    std::int64_t id = 0;

    bool operator==(const ItemRow &) const = default;
};
