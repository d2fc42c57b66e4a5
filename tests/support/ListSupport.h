#pragma once

// A store in a temporary data root, open, with its appointments, and the
// objects a list build needs over it: what the list tests build on.

#include "browser/BrowserState.h"
#include "browser/ListBuilder.h"
#include "data/ContactStore.h"
#include "data/PimAccess.h"
#include "device/Device.h"
#include "settings/AppSettings.h"
#include "support/TempDataRoot.h"

#include <QTest>

struct ListObjects
{
    TempDataRoot root;
    device::Device device{root.root()};
    ContactStore store;
    PimAccess pim;
    AppSettings settings;
    BrowserState state;
    ListBuilder builder{store, pim, settings, state};

    ListObjects()
    {
        QVERIFY(store.open(device));
        QVERIFY(pim.logon(device));
    }
};
