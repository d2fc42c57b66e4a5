#pragma once

// The UID every contact carries (PropId::Uid): given when the contact is made
// and kept from then on, the same on every device and server that holds the
// contact.

#include "data/ContactRecord.h"

#include <QString>

// A new UID: a random version-4 UUID, lowercase, without braces
// ("0b1c2d3e-...").
QString newContactUid();

// Gives `record` a new UID when it has none (or an empty one); true when it
// did. A new property goes in front of the others, whose bytes stay exactly
// as they were; bytes that are not a record (another format version) are
// left alone (false).
bool ensureContactUid(ContactRecord &record);
