// Fuzz target for the settings file: any bytes in "Telvane.ini" load without a
// crash, and what was loaded survives a save and a load unchanged (but for what
// asSaved() below names).

#include "FuzzCheck.h"

#include "data/FieldCatalogue.h"
#include "settings/AppSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// One folder per process for the files of every input; removed at exit. It is
// made in /dev/shm where that is there: save() syncs its file to the disk, which
// on a real disk would hold the target to a few hundred inputs a second.
const QTemporaryDir &workFolder()
{
    static const QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                          ? QStringLiteral("/dev/shm/telvane-fuzz-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/telvane-fuzz-XXXXXX"));
    FUZZ_CHECK(folder.isValid());
    return folder;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// `settings` as a save and a load give them back. A value keeps one line, so
// save writes a carriage return inside it as a blank.
AppSettings asSaved(AppSettings settings)
{
    const auto clean = [](QString &text) {
        text.replace(u'\r', u' ');
    };
    for (int group = 0; group < FieldGroupCount; ++group)
        clean(settings.defaultField(group));
    clean(settings.listPhoneField);
    clean(settings.dateStyle);
    for (QString &category : settings.multiCategories)
        clean(category);
    clean(settings.categoryFilter);
    return settings;
}

// Saves `settings` to `path` and loads the file into fresh settings. A file
// the program wrote is read whole.
AppSettings saveAndLoad(const AppSettings &settings, const QString &path)
{
    const Status saved = settings.save(path, settings.viewMode);
    if (!saved.isOk()) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.message()));
        FUZZ_CHECK(saved.isOk());
    }
    AppSettings loaded;
    FUZZ_CHECK(loaded.load(path).hasCategories());
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString folder = workFolder().path();
    const QString input = folder + QStringLiteral("/input.ini");
    FUZZ_CHECK(writeFile(input, QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size))));

    AppSettings settings;
    const SettingsRead read = settings.load(input);

    // What was loaded is what the program shows: the counts agree and every
    // value is one the program knows.
    FUZZ_CHECK(read.lines >= 0 && read.lines <= SettingsFixedLines);
    FUZZ_CHECK(settings.multiCategoryCount == settings.multiCategories.size());
    FUZZ_CHECK(settings.pageTab >= 0 && settings.pageTab < FieldGroupCount);
    FUZZ_CHECK(settings.viewMode == ViewMode::Select || settings.viewMode == ViewMode::Page);

    // A save and a load give the settings back; so does a second round.
    const AppSettings once = saveAndLoad(settings, folder + QStringLiteral("/saved/Telvane.ini"));
    FUZZ_CHECK(once == asSaved(settings));
    const AppSettings twice = saveAndLoad(once, folder + QStringLiteral("/saved/Telvane.ini"));
    FUZZ_CHECK(twice == asSaved(once));
    return 0;
}
