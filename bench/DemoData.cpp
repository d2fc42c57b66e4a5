// telvane-demo-data ROOT [COUNT] [--imported]
// telvane-demo-data --cards FILE COUNT
//
// Fills the contacts store under the data root ROOT with COUNT (default 300)
// synthetic contacts, always the same ones. A store that already holds
// contacts is left as it is, so running the tool twice adds nothing. With
// --imported the contacts come from vCards as other address books write them
// (syntheticCards), imported as `telvane --import` imports a file; without it,
// they are made as records and stored directly (syntheticContacts).
//
// --cards writes those same COUNT vCards (the ones --imported imports) to FILE
// instead, for other programs to read the same book.
//
// Exit status: 0 on success (or nothing to do), 1 on a store or file failure,
// 2 on wrong arguments (a ROOT that begins with "-" is taken for an option and
// refused; write ./-name for such a folder).

#include "bench/SyntheticContacts.h"
#include "data/DataRoot.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {
constexpr std::uint32_t DemoSeed = 20240601;
constexpr int DefaultCount = 300;

int usage(const char *program)
{
    std::fprintf(stderr, "usage: %s ROOT [COUNT] [--imported]\n       %s --cards FILE COUNT\n", program, program);
    return 2;
}

// COUNT as given; nothing (after saying why) when it is no whole number >= 0.
std::optional<int> countOf(const char *program, const char *text)
{
    bool ok = false;
    const int count = QString::fromLocal8Bit(text).toInt(&ok);
    if (!ok || count < 0) {
        std::fprintf(stderr, "%s: COUNT must be a whole number of 0 or more\n", program);
        return std::nullopt;
    }
    return count;
}

int writeCards(const char *program, const char *file, const char *countText)
{
    const std::optional<int> count = countOf(program, countText);
    if (!count)
        return 2;
    if (Status status = writeSyntheticCards(QString::fromLocal8Bit(file), *count, DemoSeed); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.message()));
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    const char *program = argv[0];
    if (argc == 4 && std::strcmp(argv[1], "--cards") == 0)
        return writeCards(program, argv[2], argv[3]);
    bool imported = false;
    if (argc >= 3 && std::strcmp(argv[argc - 1], "--imported") == 0) {
        imported = true;
        --argc;
    }
    // An option ("--help", say) is never taken for a data root to fill.
    if (argc < 2 || argc > 3 || argv[1][0] == '-')
        return usage(program);
    const QString root = QString::fromLocal8Bit(argv[1]);
    int count = DefaultCount;
    if (argc == 3) {
        const std::optional<int> given = countOf(program, argv[2]);
        if (!given)
            return 2;
        count = *given;
    }

    device::Device device{DataRoot(root)};
    if (Status status = device.open(); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.message()));
        return 1;
    }
    if (device.database()->count() > 0)
        return 0;
    if (Status status = imported ? importCards(device, count, DemoSeed) : fillStore(device, count, DemoSeed); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.message()));
        return 1;
    }
    std::printf("Added %d %s contacts to %s\n", count, imported ? "imported" : "demo",
                qPrintable(device.root().databaseFile()));
    return 0;
}
