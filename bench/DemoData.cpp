// telvane-demo-data ROOT [COUNT]
//
// Fills the contacts store under the data root ROOT with COUNT (default 300)
// synthetic contacts, always the same ones. A store that already holds
// contacts is left as it is, so running the tool twice adds nothing.
// Exit status: 0 on success (or nothing to do), 1 on a store failure, 2 on
// wrong arguments (a ROOT that begins with "-" is taken for an option and
// refused; write ./-name for such a folder).

#include "bench/SyntheticContacts.h"
#include "data/DataRoot.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"

#include <QString>

#include <cstdio>

namespace {
constexpr std::uint32_t DemoSeed = 20240601;
constexpr int DefaultCount = 300;
}

int main(int argc, char **argv)
{
    // An option ("--help", say) is never taken for a data root to fill.
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s ROOT [COUNT]\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    int count = DefaultCount;
    if (argc == 3) {
        bool ok = false;
        count = QString::fromLocal8Bit(argv[2]).toInt(&ok);
        if (!ok || count < 0) {
            std::fprintf(stderr, "%s: COUNT must be a whole number of 0 or more\n", argv[0]);
            return 2;
        }
    }

    device::Device device{DataRoot(root)};
    if (Status status = device.open(); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.message()));
        return 1;
    }
    if (device.database()->count() > 0)
        return 0;
    if (Status status = fillStore(device, count, DemoSeed); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.message()));
        return 1;
    }
    std::printf("Added %d demo contacts to %s\n", count, qPrintable(device.root().databaseFile()));
    return 0;
}
