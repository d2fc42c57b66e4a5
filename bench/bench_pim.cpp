// Appointments benchmark.
// AppointmentsOpen/N: opening the appointments dialog of one contact with N
//   appointments in the calendar, 3 % of them the contact's (half past, half
//   coming): the dialog made from its template, initialised, and its lists
//   filled from the folder (RefreshLists), offscreen.

#include "bench/BenchMain.h"
#include "data/PimAccess.h"
#include "device/ContactsDatabase.h"
#include "device/Device.h"
#include "pim/ui/CAppointmentDlg.h"
#include "widgets/Prompter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

// The last text is also the start of the subjects that Calendar writes for its member
// appointments, so the two must change together.
const ContactNames Contact{QStringLiteral("John"), {}, QStringLiteral("Smith"), {}, QStringLiteral("Smith, John")};

// A data root whose calendar holds `count` appointments, written in one
// transaction; made once per size.
struct Calendar
{
    // Declared before the device, so that its path exists when the device is constructed and the
    // folder is removed only after the device is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<device::Device> device;
    PimAccess pim;
    Status status;

    explicit Calendar(int count) : device(std::make_unique<device::Device>(DataRoot(dir.path())))
    {
        status = pim.logon(*device);
        if (!status)
            return;
        device::ContactsDatabase &db = *device->database();
        status = db.transaction([&] {
            device::Statement insert(db.handle(), "INSERT INTO appointments(subject, location, start, finish, body)"
                                                  " VALUES (?, ?, ?, ?, ?)");
            for (int i = 0; i < count; ++i) {
                // The first three of every hundred are the contact's: 30 of 1000, 3000 of 100000.
                const bool member = i % 100 < 3;
                // Times count in days: starts lie 18 hours apart and repeat after 2000
                // appointments, so i = 2001 starts at 45000.75 just as i = 1 does.
                const double start = 45000.0 + (i % 2000) * 0.75; // 2023 to 2027
                insert.bindText(1, member ? QStringLiteral("Smith, John: meeting %1").arg(i)
                                          : QStringLiteral("Contact %1: meeting").arg(i % 5000));
                insert.bindText(2, i % 3 ? QString() : QStringLiteral("Room %1").arg(i % 40));
                insert.bindDouble(3, start);
                // One hour later, as a fraction of a day.
                insert.bindDouble(4, start + 1.0 / 24);
                insert.bindText(5, i % 4 ? QString() : QStringLiteral("Agenda and minutes."));
                if (insert.step() != SQLITE_DONE)
                    return Status::ioError(QStringLiteral("Writing the appointments failed."));
                // SQLite refuses new bindings on a stepped statement until it is reset. The reset
                // keeps the old values, so each pass binds all five again.
                sqlite3_reset(insert.get());
            }
            return Status::ok();
        });
    }
};

// The library may call a benchmark function several times while it settles the iteration count;
// the static map keeps those calls from writing the calendar again. A calendar that failed is kept
// too, with its status.
Calendar &calendar(int count)
{
    static std::map<int, std::unique_ptr<Calendar>> made;
    auto &slot = made[count];
    if (!slot)
        slot = std::make_unique<Calendar>(count);
    return *slot;
}

void AppointmentsOpen(benchmark::State &state)
{
    // Fetched ahead of the loop, so filling the calendar is not timed.
    Calendar &folder = calendar(int(state.range(0)));
    if (!folder.status) {
        state.SkipWithError(qPrintable(folder.status.message()));
        return;
    }
    Prompter prompter;
    int rows = 0;
    for (auto _ : state) {
        // Made anew in each pass, so its construction and destruction both count in the time.
        CAppointmentDlg dialog(folder.pim, prompter);
        dialog.names = Contact;
        dialog.dateStyle = QStringLiteral("EURO");
        // Called directly, without show() or exec(), once the names and date style are set.
        dialog.OnInitDialog();
        rows = dialog.upperList()->count() + dialog.lowerList()->count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(AppointmentsOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed.
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    return runRegisteredBenchmarks(argc, argv);
}
