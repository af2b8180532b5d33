// SPDX-License-Identifier: GPL-3.0-or-later
// Each test runs in a process of its own with an empty settings folder, so a test that
// writes the file before the first use of the shared instance sees a "next start".
#include "HBUserDefaults.h"
#include "HBPaths.h"
#include "TestSupport.h"
#include "XdgAutostart.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

#include <gtest/gtest.h>

#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds every message caught by captureLog. It is global because a Qt message handler is a plain
// function pointer and cannot capture.
QStringList g_log;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log.append(message);
}

struct LogCapture
{
    // Clears the earlier capture and installs the handler, keeping the previous one so that the
    // destructor can restore it; messages are caught only while a LogCapture is in scope.
    LogCapture() { g_log.clear(), m_previous = qInstallMessageHandler(captureLog); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QtMessageHandler m_previous = nullptr;
};

// Reads the settings file directly, apart from the shared instance, so tests see what actually
// reached the disk.
QSettings storedSettings()
{
    return QSettings(HBPaths::settingsFile(), QSettings::IniFormat);
}

// The autostart entry's file name is built from this, and the logged lines below carry the same
// text.
const QString kHelperEntry = QStringLiteral("com.norvale.harbrookhelper");

} // namespace

TEST(HBUserDefaults, RegistersTwelveDefaultsInOrderWithTheirTypes)
{
    // setupDefaults returns key/value pairs in registration order, so the order of the twelve keys
    // is checked along with the keys themselves.
    const auto defaults = HBUserDefaults::setupDefaults();
    QStringList keys;
    for (const auto &entry : defaults)
        keys.append(entry.first);
    EXPECT_EQ(keys,
        (QStringList{"hideAtStartup", "showIconInDock", "isEnabled", "showMenuIcon", "windowPosition",
            "draggingBehavior", "removeAfterDrag", "combineIntoStacks", "windowAlpha", "hotKeyEnabled",
            "dragOperation", "automaticallyShowWindow"}));

    // The shared instance is new in this process, so every value read here is a registered
    // default.
    auto &settings = HBUserDefaults::standardUserDefaults();
    EXPECT_FALSE(settings.hideAtStartup());
    EXPECT_FALSE(settings.showIconInDock());
    EXPECT_TRUE(settings.isEnabled());
    EXPECT_TRUE(settings.showMenuIcon());
    EXPECT_EQ(settings.windowPosition(), 1);
    EXPECT_EQ(settings.draggingBehavior(), 0);
    EXPECT_TRUE(settings.removeAfterDrag());
    EXPECT_TRUE(settings.combineIntoStacks());
    EXPECT_TRUE(settings.hotKeyEnabled());
    EXPECT_EQ(settings.dragOperation(), 0);
    EXPECT_TRUE(settings.automaticallyShowWindow());
    // Registered as a float, read back as exactly the double 1.0.
    EXPECT_EQ(settings.windowAlpha(), 1.0);
    // Unregistered keys read as their type's zero value.
    EXPECT_EQ(settings.windowHidingBehavior(), 0);
    EXPECT_FALSE(settings.disableAnimations());
    EXPECT_FALSE(settings.suppressRemoveAllAlert());
    EXPECT_FALSE(settings.automaticallyAddScreenshots());
    // An unset list reads as empty.
    EXPECT_TRUE(settings.blacklistedApps().isEmpty());
}

TEST(HBUserDefaults, SettersStoreTypedValuesAndAnnounceOldAndNew)
{
    auto &settings = HBUserDefaults::standardUserDefaults();
    // Each changed signal is recorded as its key, old value and new value.
    QList<std::tuple<QString, QVariant, QVariant>> seen;
    QObject::connect(
        &settings, &HBUserDefaults::changed, [&](const QString &key, const QVariant &o, const QVariant &n) {
            seen.append({key, o, n});
        });

    settings.setWindowPosition(4);
    settings.setWindowAlpha(0.25);
    settings.setRemoveAfterDrag(false);
    settings.setBlacklistedApps({QVariantMap{{"bundleIdentifier", "org.example.App"}}});

    // One signal per setter, including the list setter.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(std::get<0>(seen[0]), "windowPosition");
    // The old value 1 is windowPosition's registered default.
    EXPECT_EQ(std::get<1>(seen[0]).toLongLong(), 1);
    EXPECT_EQ(std::get<2>(seen[0]).toLongLong(), 4);
    EXPECT_EQ(std::get<1>(seen[1]).toDouble(), 1.0);
    EXPECT_EQ(std::get<2>(seen[1]).toDouble(), 0.25);
    EXPECT_TRUE(std::get<1>(seen[2]).toBool());
    EXPECT_FALSE(std::get<2>(seen[2]).toBool());

    // Flushes to disk before the file is read directly.
    settings.synchronize();
    QSettings file = storedSettings();
    EXPECT_EQ(file.value("windowPosition").toLongLong(), 4);
    EXPECT_EQ(file.value("windowAlpha").toDouble(), 0.25);
    EXPECT_FALSE(file.value("removeAfterDrag").toBool());
    EXPECT_EQ(settings.blacklistedApps().size(), 1);

    // Setting nothing removes the key; reading it then gives no list.
    settings.setBlacklistedApps({});
    settings.synchronize();
    // The empty list removes the key from the file instead of storing an empty value.
    EXPECT_FALSE(storedSettings().contains("blacklistedApps"));
    EXPECT_TRUE(settings.blacklistedApps().isEmpty());
}

TEST(HBUserDefaults, ObserveFiltersByKey)
{
    auto &settings = HBUserDefaults::standardUserDefaults();
    QObject context;
    int calls = 0;
    // The callback is registered for windowAlpha alone; the windowPosition change just before it
    // must not call it.
    settings.observe(HBSettingsKeys::windowAlpha, &context, [&](const QVariant &, const QVariant &n) {
        ++calls;
        EXPECT_EQ(n.toDouble(), 0.5);
    });
    settings.setWindowPosition(2);
    settings.setWindowAlpha(0.5);
    EXPECT_EQ(calls, 1);
}

TEST(HBUserDefaults, FreshUserHasNoHotKeyAndItIsWrittenBackAsZero)
{
    auto &settings = HBUserDefaults::standardUserDefaults();
    // A new user has no hot key, yet both key fields are already in the file as 0 after the first
    // use.
    EXPECT_TRUE(settings.hotKeyCombo().isEmpty());
    QSettings file = storedSettings();
    ASSERT_TRUE(file.contains("hotKeyCode"));
    ASSERT_TRUE(file.contains("hotKeyModifier"));
    EXPECT_EQ(file.value("hotKeyCode").toLongLong(), 0);
    EXPECT_EQ(file.value("hotKeyModifier").toLongLong(), 0);

    settings.setHotKeyCombo({HBKeyCombo::CommandFlag | HBKeyCombo::ShiftFlag, 49});
    // Read without synchronize(): setHotKeyCombo writes through at once.
    QSettings after = storedSettings();
    EXPECT_EQ(after.value("hotKeyCode").toLongLong(), 49);
    EXPECT_EQ(after.value("hotKeyModifier").toULongLong(), HBKeyCombo::CommandFlag | HBKeyCombo::ShiftFlag);
}

TEST(HBUserDefaults, StoredHotKeyIsReadAtStart)
{
    {
        // The braces end the QSettings before the shared instance is first used; its destructor
        // writes the values, so the instance reads them when it is made.
        QSettings file = storedSettings();
        file.setValue("hotKeyCode", 40);
        file.setValue("hotKeyModifier", qint64(HBKeyCombo::ControlFlag));
    }
    const HBKeyCombo combo = HBUserDefaults::standardUserDefaults().hotKeyCombo();
    EXPECT_EQ(combo.keyCode, 40);
    EXPECT_EQ(combo.modifierFlags, HBKeyCombo::ControlFlag);
}

TEST(HBUserDefaults, StartAtLoginWritesAndRemovesTheAutostartEntryOnlyOnChange)
{
    auto &settings = HBUserDefaults::standardUserDefaults();
    const QString entry = XdgAutostart::entryPath(kHelperEntry);
    ASSERT_FALSE(QFile::exists(entry));

    LogCapture log;
    // Setting false while already false logs nothing and writes no entry.
    settings.setStartAtLogin(false); // unchanged: nothing at all
    EXPECT_TRUE(g_log.isEmpty());
    EXPECT_FALSE(QFile::exists(entry));

    // Turning it on writes a desktop entry with an Exec line and logs one line.
    settings.setStartAtLogin(true);
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_EQ(g_log, QStringList{"DEBUG: Added com.norvale.harbrookhelper"});
    const QByteArray desktop = TestSupport::readFile(entry);
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(desktop.contains("\nExec="));

    g_log.clear();
    // Setting true again logs nothing: the entry is written only on a change.
    settings.setStartAtLogin(true);
    EXPECT_TRUE(g_log.isEmpty());

    // Turning it off deletes the entry, logs once and stores false.
    settings.setStartAtLogin(false);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(g_log, QStringList{"DEBUG: Removed com.norvale.harbrookhelper"});
    settings.synchronize();
    EXPECT_FALSE(storedSettings().value("startAtLogin").toBool());
}

TEST(HBUserDefaults, StoredStartAtLoginRestoresTheEntryAtEveryStart)
{
    // Stored before the shared instance exists, so the instance sees the value when it starts and
    // writes the entry again.
    storedSettings().setValue("startAtLogin", true);
    LogCapture log;
    EXPECT_TRUE(HBUserDefaults::standardUserDefaults().startAtLogin());
    EXPECT_TRUE(QFile::exists(XdgAutostart::entryPath(kHelperEntry)));
    EXPECT_EQ(g_log, QStringList{"DEBUG: Added com.norvale.harbrookhelper"});
}

TEST(HBUserDefaults, AutostartFailureIsLoggedAndTheChoiceKept)
{
    // A plain file where the autostart folder should be makes the entry unwritable.
    ASSERT_TRUE(TestSupport::writeFile(HBPaths::autostartDirectory(), "not a folder"));
    LogCapture log;
    auto &settings = HBUserDefaults::standardUserDefaults();
    settings.setStartAtLogin(true);
    // The failed write leaves the choice on in memory; only a log line reports it.
    EXPECT_TRUE(settings.startAtLogin());
    EXPECT_EQ(g_log, QStringList{"DEBUG: Could not add com.norvale.harbrookhelper to the login items"});
}

TEST(HBUserDefaults, NotesAreSilencedThroughTheSettingsCategory)
{
    // Each process starts with the default rules, so this one changes only its own.
    QLoggingCategory::setFilterRules(QStringLiteral("kelvora.settings.info=false"));
    LogCapture log;
    auto &settings = HBUserDefaults::standardUserDefaults();
    settings.setStartAtLogin(true);
    EXPECT_TRUE(QFile::exists(XdgAutostart::entryPath(kHelperEntry)));
    EXPECT_TRUE(g_log.isEmpty()) << g_log.join(QLatin1Char('\n')).toStdString();
}

TEST(HBUserDefaults, WindowColorFallsBackToTheDefault)
{
    // Bytes that do not read as a colour make the getter return the default colour.
    storedSettings().setValue("windowColor", QByteArray("garbage that is no colour"));
    auto &settings = HBUserDefaults::standardUserDefaults();
    const QColor fallback = settings.windowColor();
    EXPECT_NEAR(fallback.redF(), 0.1647, 1e-4);
    EXPECT_NEAR(fallback.greenF(), 0.1843, 1e-4);
    EXPECT_NEAR(fallback.blueF(), 0.2667, 1e-4);
    EXPECT_EQ(fallback.alphaF(), 1.0);
    // Nothing is written back for the fallback.
    EXPECT_EQ(storedSettings().value("windowColor").toByteArray(), QByteArray("garbage that is no colour"));

    settings.setWindowColor(QColor(10, 200, 30));
    EXPECT_EQ(settings.windowColor(), QColor(10, 200, 30));
    // An invalid QColor resets the value in memory to defaultWindowColor(), while the file keeps
    // its earlier bytes.
    settings.setWindowColor(QColor()); // clears only the value in memory
    EXPECT_EQ(settings.windowColor(), HBUserDefaults::defaultWindowColor());
    EXPECT_FALSE(storedSettings().value("windowColor").toByteArray().isEmpty());
}

TEST(HBUserDefaults, StoredWindowColorIsReadAtStart)
{
    {
        // Written by a first run, then read by a second one (this test's shared instance).
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        // The stream version is fixed, so the bytes do not depend on the Qt version that runs the
        // test.
        out.setVersion(QDataStream::Qt_6_4);
        out << QColor::fromRgbF(1.0f, 0.5f, 0.0f, 0.75f);
        storedSettings().setValue("windowColor", data);
    }
    const QColor color = HBUserDefaults::standardUserDefaults().windowColor();
    EXPECT_EQ(color, QColor::fromRgbF(1.0f, 0.5f, 0.0f, 0.75f));
}

TEST(HBUserDefaults, DesktopURLFollowsABookmarkedFolder)
{
    auto &settings = HBUserDefaults::standardUserDefaults();
    // Unset at first, so the URL is empty.
    EXPECT_TRUE(settings.desktopURL().isEmpty());
    const QString folder = TestSupport::home() + QStringLiteral("/Desktop");
    QDir().mkpath(folder);
    settings.setDesktopURL(QUrl::fromLocalFile(folder));
    // The URL is stored as bookmark data under desktopBookmarkData and read back as the same local
    // file URL.
    EXPECT_FALSE(storedSettings().value("desktopBookmarkData").toByteArray().isEmpty());
    EXPECT_EQ(settings.desktopURL(), QUrl::fromLocalFile(folder));
}

// A FIFO in the place of the settings file is never opened: the program starts on the
// defaults instead of waiting for a writer, and keeps what is set in memory.
TEST(HBUserDefaults, AFifoInPlaceOfTheSettingsFileHoldsNothingUp)
{
    const QString file = HBPaths::settingsFile();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    // A FIFO with mode 0600 takes the place where the settings file would be.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    // Started on another thread, so that a blocking open of the FIFO cannot hang the test's own
    // thread.
    auto started = std::async(std::launch::async, [] {
        HBUserDefaults &settings = HBUserDefaults::standardUserDefaults();
        settings.setWindowPosition(0);
        return settings.windowPosition();
    });
    // Ten seconds is the time the start may take before it counts as waiting.
    if (started.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Lets a reader that waits see the end of the FIFO, so that the test ends.
        while (started.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            // A non-blocking open for writing succeeds only while a reader has the FIFO open;
            // closing it again gives that reader end of file and releases it.
            const int writer = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        ADD_FAILURE() << "the settings waited on the FIFO";
    }
    // The value set in memory holds even though nothing could be read or written.
    EXPECT_EQ(started.get(), 0);
    // The path is still not a regular file: the FIFO was neither replaced nor written over.
    EXPECT_FALSE(QFileInfo(file).isFile()) << "the FIFO stays as it was";
}

// The settings file is its owner's alone whatever the umask: made so before it is first
// written, and mended at start when found readable by others.
TEST(HBUserDefaults, TheSettingsFileIsTheOwnersAloneWhateverTheUmask)
{
    // With a umask of 0, new files would be readable by everyone, so a mode of 0600 must come from
    // the settings code itself.
    const mode_t previous = ::umask(0);
    HBUserDefaults &settings = HBUserDefaults::standardUserDefaults();
    settings.setWindowPosition(0);
    settings.synchronize();
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(HBPaths::settingsFile()).constData(), &info), 0);
    // Masking with 07777 keeps only the permission bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(storedSettings().value(QStringLiteral("windowPosition")).toInt(), 0);
    ::umask(previous);
}

TEST(HBUserDefaults, ASettingsFileReadableByOthersIsMendedAtStart)
{
    const mode_t previous = ::umask(0);
    // A file already on disk at start, which the next line opens to everyone.
    ASSERT_TRUE(TestSupport::writeFile(HBPaths::settingsFile(), "[General]\nwindowPosition=0\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(HBPaths::settingsFile()).constData(), 0666), 0);
    // The stored value is still read, and the mode is brought back to 0600.
    EXPECT_EQ(HBUserDefaults::standardUserDefaults().windowPosition(), 0);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(HBPaths::settingsFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ::umask(previous);
}
