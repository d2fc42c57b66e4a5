#pragma once

// What one command changes in one contact, and nothing else: the texts, dates,
// note, categories and view preference it names. Applied to the record as the
// file holds it at the moment of the write (ContactStore::rewriteById), so
// every property the change does not name keeps what is stored, whoever
// stored it.

#include "data/ContactRecord.h"
#include "data/OleDate.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct ContactChange
{
    // Text properties to set, in the order they are set (an empty text is
    // stored as one).
    std::vector<std::pair<std::uint16_t, QString>> texts;
    std::optional<CalendarDateTime> anniversary;
    std::optional<CalendarDateTime> birthday;
    std::optional<QByteArray> note;           // the note stream (property 0x0017)
    std::optional<QString> categories;        // the categories text, ", " between names
    std::optional<QString> viewPreference;    // property 0x0070; empty: none kept
    // Properties stored only where the record lacks them, with their values:
    // an edit gives a contact every property the editor shows (an empty text,
    // an empty note, no date) without touching a value the record has.
    ContactRecord fillIns;

    bool isEmpty() const;
    // Sets every value the change names on `record`, then gives it the
    // fill-ins it lacks; dates are stored as file times (no date: 1 January
    // 4501). isEmpty() ignores the fill-ins: they never make a write.
    void applyTo(ContactRecord &record) const;
};
