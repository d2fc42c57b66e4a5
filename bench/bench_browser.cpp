// Browser benchmarks over synthetic stores of 3000, 30000 and 100000 contacts,
// each on the demo data (Name/N) and on imported vCards (Name/imported/N, see
// BenchRoots.h).
//
// SortList/N: ordering the list by name: the keys read from the records and
//   the order sorted.
// FullBuild/N: a full list build: every record read, categories collected, rows
//   made and fitted with the list's own font, the list model filled.
// FilterSingle/N: a build limited to the contacts of one category ("Golf").
// Search/N: a build limited to the contacts that contain "phd" in any of the six
//   groups (about 1 % of them), all groups included.
// Startup/N: the whole program from constructing the application to the first
//   row selected, offscreen, on a data root whose settings ask for the name sort.
// LoadAndDraw/N: in the running program, selecting one row (its contact read,
//   the shown fields chosen and moved past empty ones, the detail box filled)
//   and computing the Select View's drawing; rows taken across the whole list.
// SaveAndRebuild/N: in the running program, what Edit does once the editor is
//   confirmed: one changed contact stored with its categories, the list sorted
//   by name and rebuilt, the same row selected and loaded again.

#include "app/CTelvaneApp.h"
#include "bench/BenchMain.h"
#include "bench/BenchRoots.h"
#include "browser/ui/CTelvaneView.h"
#include "browser/BrowserState.h"
#include "browser/ui/CContactListBox.h"
#include "widgets/DetailFont.h"
#include "browser/ListBuilder.h"
#include "browser/SortOrder.h"
#include "widgets/TextMeasure.h"
#include "data/TextOrder.h"
#include "data/ContactStore.h"
#include "filters/SearchMatch.h"
#include "data/PimAccess.h"
#include "editor/ContactEdit.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

PreparedRoots g_roots;

// An open store over a prepared root, with the state a build needs.
struct OpenList
{
    std::unique_ptr<device::Device> device;
    ContactStore store;
    PimAccess pim;
    AppSettings settings;
    BrowserState state;

    Status open(const QString &root)
    {
        device = std::make_unique<device::Device>(DataRoot(root));
        if (Status status = store.open(*device); !status)
            return status;
        if (Status status = pim.logon(*device); !status)
            return status;
        state.recordCount = store.recordCount();
        initSortOrder(state);
        return Status::ok();
    }
};

bool openFor(benchmark::State &state, BenchData data, OpenList &list)
{
    PreparedRoot &prepared = preparedRoot(g_roots, static_cast<int>(state.range(0)), data);
    const std::optional<QString> root = prepared.path();
    if (!root) {
        state.SkipWithError(qPrintable(prepared.status().message()));
        return false;
    }
    if (Status status = list.open(*root); !status) {
        state.SkipWithError(qPrintable(status.message()));
        return false;
    }
    return true;
}

void SortList(benchmark::State &state, BenchData data)
{
    OpenList list;
    if (!openFor(state, data, list))
        return;
    list.state.currentSortMode = SortMode::Name;
    for (auto _ : state) {
        initSortOrder(list.state);
        sortList(list.store, list.state);
        benchmark::DoNotOptimize(list.state.sortOrder.data());
    }
    state.counters["contacts"] = list.state.recordCount;
}

void FullBuild(benchmark::State &state, BenchData data)
{
    OpenList list;
    if (!openFor(state, data, list))
        return;
    list.state.currentSortMode = SortMode::Name;
    makeListOrder(list.store, list.state);
    const TextMeasure measure(detailFont(list.settings.fontWeight));
    ContactListModel model;
    ListBuilder builder(list.store, list.pim, list.settings, list.state);
    builder.setTextWidth([&measure](QStringView text) { return measure.width(text); });
    for (auto _ : state) {
        model.setRows(&builder.buildList());
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}

// A list build over the prepared store, name-sorted, with the list's own font.
struct BuildBench
{
    OpenList list;
    std::unique_ptr<TextMeasure> measure;
    std::unique_ptr<ListBuilder> builder;

    bool open(benchmark::State &state, BenchData data)
    {
        if (!openFor(state, data, list))
            return false;
        list.state.currentSortMode = SortMode::Name;
        makeListOrder(list.store, list.state);
        measure = std::make_unique<TextMeasure>(detailFont(list.settings.fontWeight));
        builder = std::make_unique<ListBuilder>(list.store, list.pim, list.settings, list.state);
        builder->setTextWidth([m = measure.get()](QStringView text) { return m->width(text); });
        return true;
    }
};

void FilterSingle(benchmark::State &state, BenchData data)
{
    BuildBench bench;
    if (!bench.open(state, data))
        return;
    const QString name = QStringLiteral("Golf");
    ContactListModel model;
    for (auto _ : state)
        model.setRows(&bench.builder->buildFiltered([&name](const QString &categories) { return categories.contains(name); }));
    state.counters["rows"] = model.rowCount();
}

void Search(benchmark::State &state, BenchData data)
{
    BuildBench bench;
    if (!bench.open(state, data))
        return;
    const SearchCriteria criteria{foldCase(QStringLiteral("phd")), {1, 1, 1, 1, 1, 1}};
    bench.builder->setSearch([&criteria]() -> ListBuilder::Search {
        auto matcher = std::make_shared<SearchMatcher>(criteria);
        return [matcher](const RecordView &record) { return matcher->matches(record); };
    });
    bench.list.state.searchActive = SearchMode::On;
    ContactListModel model;
    for (auto _ : state)
        model.setRows(&bench.builder->buildList());
    state.counters["rows"] = model.rowCount();
}

// Points the program at a prepared root whose settings ask for the name sort;
// false (and the benchmark skipped) when that cannot be done.
bool programRootFor(benchmark::State &state, BenchData data)
{
    PreparedRoot &prepared = preparedRoot(g_roots, static_cast<int>(state.range(0)), data);
    const std::optional<QString> root = prepared.path();
    if (!root) {
        state.SkipWithError(qPrintable(prepared.status().message()));
        return false;
    }
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    if (!settings.save(DataRoot(*root).settingsFile(), ViewMode::Select)) {
        state.SkipWithError("the settings file could not be written");
        return false;
    }
    qputenv("TELVANE_ROOT", QFile::encodeName(*root));
    return true;
}

// The program started on the benchmark's root with its list shown; null (the
// benchmark skipped with the reason) when it did not start so.
std::unique_ptr<CTelvaneApp> startedProgram(benchmark::State &state, BenchData data)
{
    if (!programRootFor(state, data))
        return nullptr;
    auto app = std::make_unique<CTelvaneApp>();
    if (!app->initInstance({QStringLiteral("telvane")}) || app->view()->rows().empty()) {
        state.SkipWithError("the program did not start with a list");
        return nullptr;
    }
    return app;
}

void LoadAndDraw(benchmark::State &state, BenchData data)
{
    const std::unique_ptr<CTelvaneApp> app = startedProgram(state, data);
    if (!app)
        return;
    CTelvaneView *view = app->view();
    const int rowCount = static_cast<int>(view->rows().size());
    int row = 0;
    size_t texts = 0;
    for (auto _ : state) {
        row = (row + 7919) % rowCount; // a prime stride: rows far apart in the store
        view->contactList()->setCurrentSelection(row);
        view->LoadSelectedContact();
        const DetailDrawing drawing = view->detailDrawing();
        texts += drawing.texts.size();
        benchmark::DoNotOptimize(drawing.texts.data());
    }
    state.counters["texts"] = static_cast<double>(texts) / static_cast<double>(state.iterations());
}

void SaveAndRebuild(benchmark::State &state, BenchData data)
{
    const std::unique_ptr<CTelvaneApp> app = startedProgram(state, data);
    if (!app)
        return;
    CTelvaneView *view = app->view();
    const int row = static_cast<int>(view->rows().size()) / 2;
    view->contactList()->setCurrentSelection(row);
    view->LoadSelectedContact();
    int round = 0;
    for (auto _ : state) {
        const ListPlace place = view->session().placeOf(row, row, ListPlace::Restore::TopThenRow);
        ContactScope scope = view->session().scope();
        ContactChange change;
        change.texts.emplace_back(PropId::JobTitle, QStringLiteral("Edited %1").arg(++round));
        if (const Status stored = ContactEdit(scope).save(EditMode::Edit, change); !stored) {
            state.SkipWithError(qPrintable(stored.message()));
            return;
        }
        view->rebuildAt(place);
    }
    state.counters["rows"] = static_cast<double>(view->rows().size());
}

void Startup(benchmark::State &state, BenchData data)
{
    if (!programRootFor(state, data))
        return;
    size_t rows = 0;
    for (auto _ : state) {
        CTelvaneApp app;
        if (!app.initInstance({QStringLiteral("telvane")}) || app.view()->contactList()->currentSelection() != 0) {
            state.SkipWithError("the program did not start with its first row selected");
            return;
        }
        rows = app.view()->rows().size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Registers each benchmark on the demo data and then on imported cards, for
// 3000, 30000 and 100000 contacts.
void registerBenchmarks()
{
    struct Entry
    {
        const char *name;
        void (*run)(benchmark::State &, BenchData);
        benchmark::TimeUnit unit;
    };
    static constexpr Entry Entries[] = {
        {"FilterSingle", FilterSingle, benchmark::kMillisecond}, {"Search", Search, benchmark::kMillisecond},
        {"LoadAndDraw", LoadAndDraw, benchmark::kMicrosecond},   {"SaveAndRebuild", SaveAndRebuild, benchmark::kMillisecond},
        {"Startup", Startup, benchmark::kMillisecond},           {"SortList", SortList, benchmark::kMillisecond},
        {"FullBuild", FullBuild, benchmark::kMillisecond}};
    for (const Entry &entry : Entries)
        for (const BenchData data : {BenchData::Demo, BenchData::Imported}) {
            benchmark::RegisterBenchmark(benchName(entry.name, data).c_str(),
                                         [run = entry.run, data](benchmark::State &state) { run(state, data); })
                ->Arg(3000)
                ->Arg(30000)
                ->Arg(100000)
                ->Unit(entry.unit);
        }
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenUnlessSet();
    registerBenchmarks();
    // The program's profile goes to a folder of its own, not the user's.
    QTemporaryDir profile;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(profile.path()));
    QApplication app(argc, argv);
    const int result = runRegisteredBenchmarks(argc, argv);
    g_roots.clear();
    return result;
}
