#pragma once

// A contact's list form: the few of its properties that the contact list, the
// sorts, the category filter and the address query read (the names, File As,
// the company, the three telephones the list column chooses from, the view
// preference, the categories and the e-mail addresses), in the stored
// encoding (data/ContactRecord.h). The store keeps it beside every contact
// (the contacts file's table contact_list) and reads only it at start.
//
// It holds the first property of each of those idents, in the record's order
// and with its own type, so every reader of those idents reads the same
// values from the list form as from the whole record; a damaged record gives
// the properties before the damage, as every reader sees it.

#include "data/RecordView.h"

#include <QByteArray>

#include <cstdint>
#include <span>

// The idents a list form holds.
std::span<const std::uint16_t> listFormIdents();

// The list form of `record` (stored or compact encoding). Costs one walk over
// the record's properties.
QByteArray listFormOf(const RecordView &record);
