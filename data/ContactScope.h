#pragma once

// What a command that works on contacts is given: the store and the
// personal-information access it reads and writes through, the data root its
// files go under, and the contact it acts on. The contact is a copy, taken
// when the command began from the row the user chose: a list rebuilt while the
// command's dialog is open (another program changed the file) never changes
// which contact the command acts on, and every write goes to that contact's
// object id, never to a list position.

#include "data/CurrentContact.h"

class ContactStore;
class DataRoot;
class PimAccess;

struct ContactScope
{
    ContactStore &store;
    PimAccess &pim;
    const DataRoot &root;
    CurrentContact current; // recordIndex -1: no contact was selected

    bool hasContact() const { return current.recordIndex >= 0; }
};
