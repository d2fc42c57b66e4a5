#pragma once

// The application object: created after the QApplication and destroyed before
// it, so one process may start and end the whole program many times. It owns
// the program-wide settings and browser working state, the prompter, the
// device of the data root named by the environment, the profile's recent-file
// list, and the document with its frame and view.

#include "widgets/Prompter.h"
#include "app/RecentFileList.h"
#include "browser/BrowserState.h"
#include "device/Device.h"
#include "settings/AppSettings.h"

#include <QList>
#include <QStringList>

#include <memory>

class CMainFrame;
class CTelvaneDoc;
class CTelvaneView;
class CommandMap;

class CTelvaneApp
{
public:
    // `prompter` answers every message box and file dialog; null gives the
    // default, which shows real dialogs. `device` is the data root's device
    // (made by makeDevice(), its open perhaps on its way); null makes one,
    // the data root taken from the environment now.
    explicit CTelvaneApp(std::unique_ptr<Prompter> prompter = nullptr,
                         std::unique_ptr<device::Device> device = nullptr);
    ~CTelvaneApp();
    CTelvaneApp(const CTelvaneApp &) = delete;
    CTelvaneApp &operator=(const CTelvaneApp &) = delete;

    // Start-up: registers the form fonts, loads the profile, processes the
    // command line `arguments` (program name first; Qt's own options already
    // taken out by QApplication) and shows the main window. No options of our
    // own: vCard files (names ending in .vcf) are imported once the window is
    // shown, one other file argument opens that file, anything else fails. Returns
    // false when start-up fails; the program should then end with status 1.
    // Run once per object.
    bool initInstance(const QStringList &arguments);

    // Null before initInstance has made them.
    CMainFrame *mainFrame() const { return m_frame.get(); }
    CTelvaneView *view() const;
    CTelvaneDoc *document() const { return m_document.get(); }

    Prompter &prompter() const { return *m_prompter; }
    AppSettings &settings() { return m_settings; }
    BrowserState &state() { return m_state; }
    device::Device &device() { return *m_device; }
    const RecentFileList &recentFiles() const { return m_recentFiles; }

    // Command handlers.
    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();

    // Lets the document "open" `path`; on success the file goes to the front
    // of the recent-file list and the profile is saved. On failure the user is
    // told and nothing changes.
    bool openDocumentFile(const QString &path);

    // The device of the data root the environment names, set to open as the
    // window wants it; main() starts its open before Qt starts.
    static std::unique_ptr<device::Device> makeDevice();

    // The profile's organisation and application names.
    static QString profileOrganisation();
    static QString profileApplication();

private:
    void registerFonts();
    void loadStdProfileSettings();
    void saveStdProfileSettings() const;
    // Makes the document, the frame and the view together (the document
    // template), and runs the view's first update.
    void createDocumentAndFrame();
    bool processShellCommand(const QStringList &arguments);
    // The application's message map: its entries come after the view's and
    // the frame's.
    void messageMap(CommandMap &map);
    // With TELVANE_SCREENSHOT set to a path, saves a picture of the main window
    // there once the event loop runs and ends the loop (status 0 when saved).
    void scheduleScreenshot();

    AppSettings m_settings;
    BrowserState m_state;
    std::unique_ptr<Prompter> m_prompter;
    std::unique_ptr<device::Device> m_device;
    RecentFileList m_recentFiles;
    QList<int> m_fontIds;
    std::unique_ptr<CTelvaneDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame; // owns the view
    QStringList m_filesToImport; // vCard files named on the command line
};
