#include "app/CTelvaneApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CTelvaneDoc.h"
#include "widgets/Prompter.h"
#include "browser/ui/CTelvaneView.h"
#include "res/ids.h"
#include "res/texts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace {

// Free fonts metric-compatible with the form's face, shipped by Debian's
// fonts-wine but not registered with fontconfig.
const char *const FormFontFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

} // namespace

CTelvaneApp::CTelvaneApp(std::unique_ptr<Prompter> prompter, std::unique_ptr<device::Device> device)
    : m_prompter(prompter ? std::move(prompter) : std::make_unique<Prompter>()),
      m_device(device ? std::move(device) : makeDevice()),
      m_recentFiles(4)
{
}

std::unique_ptr<device::Device> CTelvaneApp::makeDevice()
{
    auto device = std::make_unique<device::Device>(DataRoot::fromEnvironment());
    // The contacts show before the file's every page is checked; writes wait
    // for the check (see ContactsDatabase::open).
    device->checkIntegrityAfterOpen(true);
    // The list shows from the contacts' list forms; the whole records are
    // read once the window is up.
    device->readListFormsFirst(true);
    return device;
}

CTelvaneApp::~CTelvaneApp()
{
    // The prompter outlives the frame, so it must let go of its parent window before that window
    // is deleted.
    m_prompter->setParentWindow(nullptr);
    m_frame.reset(); // the view goes with the frame, before the device it uses
    m_document.reset();
    // Font registration belongs to the process, not to this object; without the removal, each new
    // application object in the same process would add the fonts again.
    for (int id : m_fontIds)
        QFontDatabase::removeApplicationFont(id);
}

QString CTelvaneApp::profileOrganisation()
{
    return QStringLiteral("Telvane");
}

QString CTelvaneApp::profileApplication()
{
    return QStringLiteral("Telvane");
}

CTelvaneView *CTelvaneApp::view() const
{
    return m_frame ? m_frame->view() : nullptr;
}

// processShellCommand returns true only after createDocumentAndFrame has run, so m_frame and
// view() can be used without a test from there on.
bool CTelvaneApp::initInstance(const QStringList &arguments)
{
    registerFonts();
    // 1. The application profile and its recent-file list.
    loadStdProfileSettings();
    // 2., 3. The document template makes document, frame and view together when
    // the command line is processed.
    if (!processShellCommand(arguments))
        return false;
    // 4. Show the main window.
    m_frame->show();
    // vCard files the program was opened with ("Open with" on the desktop)
    // come in once the window is up.
    if (!m_filesToImport.isEmpty())
        view()->ImportVCardFiles(std::exchange(m_filesToImport, {}));
    scheduleScreenshot();
    return true;
}

void CTelvaneApp::registerFonts()
{
    for (const char *file : FormFontFiles) {
        const QString path = QString::fromLatin1(file);
        if (!QFile::exists(path))
            continue;
        // A negative id means the font could not be loaded. Only real ids are kept, for the
        // destructor to remove.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0)
            m_fontIds.append(id);
    }
}

void CTelvaneApp::loadStdProfileSettings()
{
    QSettings profile(QSettings::NativeFormat, QSettings::UserScope, profileOrganisation(), profileApplication());
    m_recentFiles.load(profile);
}

void CTelvaneApp::saveStdProfileSettings() const
{
    // The QSettings object writes its pending changes when it is destroyed at the end of this
    // function.
    QSettings profile(QSettings::NativeFormat, QSettings::UserScope, profileOrganisation(), profileApplication());
    m_recentFiles.save(profile);
}

void CTelvaneApp::createDocumentAndFrame()
{
    if (m_frame)
        return;
    m_document = std::make_unique<CTelvaneDoc>();
    auto *view = new CTelvaneView(m_settings, m_state, *m_device, *m_prompter);
    m_frame = std::make_unique<CMainFrame>(view);
    messageMap(m_frame->commandMap());
    m_prompter->setParentWindow(m_frame.get());
    m_frame->initialUpdateFrame();
}

bool CTelvaneApp::processShellCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A document to open, or vCard files to import."),
                                 QStringLiteral("[file | file.vcf...]"));
    // The parser treats the first entry as the program name, so an empty list is replaced by one
    // that has only a name. Unknown options make parse fail.
    if (!parser.parse(arguments.isEmpty() ? QStringList{QStringLiteral("telvane")} : arguments))
        return false;
    const QStringList files = parser.positionalArguments();
    // all_of is true for an empty list, hence the separate test that there are files.
    const bool vCards = !files.isEmpty() && std::all_of(files.begin(), files.end(), [](const QString &file) {
        return file.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive);
    });
    // Refused before any window is made: a.vcf with B.VCF is an import, but a.vcf with b.txt
    // fails.
    if (files.size() > 1 && !vCards)
        return false;
    createDocumentAndFrame();
    if (vCards)
        m_filesToImport = files;
    if (files.isEmpty() || vCards)
        return m_document->onNewDocument();
    return openDocumentFile(files.first());
}

void CTelvaneApp::messageMap(CommandMap &map)
{
    map.on(Ids::ID_APP_ABOUT, [this] { OnAppAbout(); });
    map.on(Ids::ID_FILE_NEW, [this] { OnFileNew(); });
    map.on(Ids::ID_FILE_OPEN, [this] { OnFileOpen(); });
}

void CTelvaneApp::OnAppAbout()
{
    CAboutDlg about(m_frame.get());
    about.exec();
}

void CTelvaneApp::OnFileNew()
{
    if (m_document)
        m_document->onNewDocument();
}

void CTelvaneApp::OnFileOpen()
{
    const QString path =
        m_prompter->openFileName(Texts::OpenCaption, m_device->root().documentsDir(), Texts::AllFilesFilter);
    if (!path.isEmpty())
        openDocumentFile(path);
}

bool CTelvaneApp::openDocumentFile(const QString &path)
{
    if (!m_document || !m_document->onOpenDocument(path)) {
        m_prompter->information(Texts::FailedToOpenDocument);
        return false;
    }
    // Takes the absolute path that the document stored, not the argument, which may be relative.
    m_recentFiles.add(m_document->pathName());
    saveStdProfileSettings();
    return true;
}

void CTelvaneApp::scheduleScreenshot()
{
    const QString path = qEnvironmentVariable("TELVANE_SCREENSHOT");
    if (path.isEmpty())
        return;
    // Queued because QCoreApplication::exit has no effect before the event loop runs. With the
    // frame as context, the call is dropped if the frame is deleted first.
    QMetaObject::invokeMethod(
        m_frame.get(),
        [this, path] {
            const bool saved = m_frame->grab().save(path, "PNG");
            QCoreApplication::exit(saved ? 0 : 1);
        },
        Qt::QueuedConnection);
}
