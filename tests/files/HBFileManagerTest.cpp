// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFileManager.h"
#include "../store/StoreTestSupport.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "HBPasteboardHelper.h"
#include "HBPaths.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "PropertyList.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>
#include <random>

#include <sys/stat.h>

namespace T = PasteboardTypes;

namespace {

using Rows = QList<std::pair<QString, QByteArray>>;

HBObjectContext *mainContext()
{
    return HBObjectStore::shared()->defaultContext();
}

/// An item as the intake makes it: a main representation of its own, every offered type
/// in its types, a title; saved.
PasteboardItem *makeItem(const QString &title, const QString &mainType, const Rows &rows)
{
    PasteboardItem *item = PasteboardItem::create();
    item->setTitle(title);
    for (const auto &[type, data] : rows) {
        PasteboardType *row = PasteboardType::create();
        row->setType(type);
        row->setData(data);
        item->addTypesObject(row);
        if (type == mainType) {
            PasteboardType *main = row->clone();
            item->setMainType(main);
        }
    }
    item->setIconIsPending(true);
    EXPECT_TRUE(mainContext()->saveAndWait());
    return item;
}

/// Queues the item and waits for its completion.
void materialise(PasteboardItem *item)
{
    bool done = false;
    HBFileManager::sharedManager().makeFileForItemIfNeeded(item, nullptr, [&done] { done = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done; }));
}

QStringList filePaths(const PasteboardItem *item)
{
    QStringList paths;
    for (const PasteboardFile *file : item->files())
        paths.append(file->path());
    return paths;
}

/// Every entry below the storage folder, relative to it.
QStringList storageEntries()
{
    const QString base = HBFileManager::basePath();
    QStringList entries;
    QDirIterator it(
        base, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next().mid(base.size() + 1));
    entries.sort();
    return entries;
}

void runCleanup(HBFileManager::CleanupOrigin origin = HBFileManager::CleanupOrigin::Routine)
{
    bool done = false;
    HBFileManager::sharedManager().cleanup([&done] { done = true; }, origin);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done; }));
}

void runRecovery()
{
    bool done = false;
    HBFileManager::sharedManager().recoverUnwrittenItems([&done] { done = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done; }, std::chrono::seconds(20)));
}

QByteArray encodedImage(const char *format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

const QRegularExpression kUuid(
    QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

/// The mode bits of a file or folder, -1 when it cannot be read.
int modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

class HBFileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Everything written must be the owner's alone whatever the umask: the most open
        // one shows any file or folder that takes its mode from it.
        m_umask = ::umask(0);
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        QObject::connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted, &m_guard,
            [this](const QString &name, QObject *object) {
                if (name == HBNotifications::IconChanged)
                    m_iconChanged.append(object);
            });
    }
    void TearDown() override
    {
        HBObjectStore::shared()->close();
        ::umask(m_umask);
    }

    mode_t m_umask = 022;
    QObject m_guard;
    QList<QObject *> m_iconChanged;
};

} // namespace

TEST_F(HBFileManagerTest, TextItemBecomesAUuidNamedFileInItsOwnFolder)
{
    PasteboardItem *item = makeItem(QStringLiteral("Shopping list"), T::NSStringPboardType,
        {{T::NSStringPboardType, "milk\neggs"}, {QStringLiteral("text/plain"), "milk\neggs"}});
    const int rowsBefore = mainContext()->countForFetchRequest(PasteboardType::fetchRequest());
    materialise(item);

    ASSERT_EQ(item->files().size(), 1);
    const PasteboardFile *file = item->files().first();
    const QFileInfo info(file->path());
    EXPECT_EQ(info.absolutePath(), HBFileManager::basePath() + u'/' + info.dir().dirName());
    EXPECT_TRUE(kUuid.match(info.dir().dirName()).hasMatch()) << qPrintable(file->path());
    EXPECT_TRUE(kUuid.match(info.completeBaseName()).hasMatch()) << qPrintable(file->path());
    EXPECT_NE(info.completeBaseName(), info.dir().dirName());
    EXPECT_EQ(info.suffix(), QStringLiteral("txt"));
    EXPECT_EQ(TestSupport::readFile(file->path()), "milk\neggs");
    EXPECT_EQ(modeOf(file->path()), 0600);
    EXPECT_EQ(modeOf(info.absolutePath()), 0700);
    EXPECT_EQ(modeOf(HBFileManager::basePath()), 0700);
    EXPECT_EQ(modeOf(HBPaths::applicationSupportDirectory()), 0700);
    EXPECT_TRUE(file->isRemovable());
    EXPECT_TRUE(file->bookmarkData().isEmpty());

    // The item's main representation is now its file.
    ASSERT_TRUE(item->mainType());
    EXPECT_EQ(item->mainType()->type(), T::NSFilenamesPboardType);
    EXPECT_EQ(PropertyList::stringArray(item->mainType()->data()), QStringList{file->path()});
    EXPECT_TRUE(HBFileManager::itemHasFileURL(item));
    EXPECT_EQ(item->title(), QStringLiteral("Shopping list"));
    EXPECT_FALSE(item->iconIsPending());
    EXPECT_TRUE(m_iconChanged.contains(item));
    // One file-list row joined the types; the replaced main representation left the store.
    EXPECT_EQ(mainContext()->countForFetchRequest(PasteboardType::fetchRequest()), rowsBefore);

    // All of it was saved, not only merged.
    const QList<PasteboardFile *> stored
        = HBObjectStore::shared()->newContext()->fetchFilesWithPath(file->path());
    EXPECT_EQ(stored.size(), 1);
}

TEST_F(HBFileManagerTest, WrittenRepresentationsAndTheirNames)
{
    struct Case
    {
        const char *name;
        QString type;
        QString title;
        QString expected; ///< empty: a UUID name with `extension`
        QString extension;
    };
    const QString longTitle = QString(300, QChar(0x00e9)); // 600 bytes in UTF-8
    const Case cases[] = {
        {"HTML by title", T::NSHTMLPboardType, QStringLiteral("a/b:c?"), QStringLiteral("ab:c.html"), {}},
        {"PDF not doubled", T::NSPDFPboardType, QStringLiteral("report.pdf"), QStringLiteral("report.pdf"),
            {}},
        {"PDF gets its extension", T::NSPDFPboardType, QStringLiteral("report"), QStringLiteral("report.pdf"),
            {}},
        {"forbidden characters and line feeds", T::NSHTMLPboardType, QStringLiteral("x\\y%z*|\"<>\nw"),
            QStringLiteral("xyzw.html"), {}},
        {"nothing left of the title", T::NSHTMLPboardType, QStringLiteral("/?*"), {}, QStringLiteral("html")},
        {"rich text by UUID", T::NSRTFPboardType, QStringLiteral("Letter"), {}, QStringLiteral("rtf")},
        {"colour by UUID", T::NSColorPboardType, QStringLiteral("Red"), {}, QStringLiteral("txt")},
        {"long title cut to 255 bytes in whole characters", T::NSHTMLPboardType, longTitle,
            QString(125, QChar(0x00e9)) + u".html", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray content = QByteArray("content of ") + c.name;
        PasteboardItem *item = makeItem(c.title, c.type, {{c.type, content}});
        materialise(item);
        ASSERT_EQ(item->files().size(), 1);
        const QFileInfo info(item->files().first()->path());
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(kUuid.match(info.completeBaseName()).hasMatch()) << qPrintable(info.fileName());
            EXPECT_EQ(info.suffix(), c.extension);
        } else {
            EXPECT_EQ(info.fileName(), c.expected);
        }
        EXPECT_EQ(TestSupport::readFile(info.filePath()), content);
        EXPECT_EQ(item->title(), c.title);
    }
}

TEST_F(HBFileManagerTest, PicturesByTypePriority)
{
    const QByteArray png = encodedImage("PNG");
    const QByteArray jpeg = encodedImage("JPEG");
    const QByteArray tiff = encodedImage("TIFF");
    struct Case
    {
        const char *name;
        Rows rows;
        QString extension;
        QByteArray written;
    };
    const Case cases[] = {
        {"PNG over TIFF", {{QStringLiteral("image/tiff"), tiff}, {QStringLiteral("image/png"), png}}, "png",
            png},
        {"JPEG first", {{QStringLiteral("image/png"), png}, {QStringLiteral("image/jpeg"), jpeg}}, "jpg",
            jpeg},
        {"encoded bytes named by their format", {{T::NSTIFFPboardType, jpeg}}, "jpg", jpeg},
        {"unknown bytes stay TIFF", {{T::NSTIFFPboardType, "not a picture"}}, "tiff", "not a picture"},
        {"named type before encoded bytes", {{T::NSTIFFPboardType, jpeg}, {QStringLiteral("image/png"), png}},
            "png", png},
        {"promised content type decides",
            {{QStringLiteral("image/png"), png},
                {QStringLiteral("com.apple.pasteboard.promised-file-content-type"), "public.jpeg"}},
            "jpg", png},
        {"picture before text", {{T::NSStringPboardType, "caption"}, {T::NSTIFFPboardType, png}}, "png", png},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PasteboardItem *item = makeItem(QStringLiteral("Holiday"), T::NSTIFFPboardType, c.rows);
        materialise(item);
        ASSERT_EQ(item->files().size(), 1);
        const QFileInfo info(item->files().first()->path());
        EXPECT_EQ(info.fileName(), QStringLiteral("Holiday.") + c.extension);
        EXPECT_EQ(TestSupport::readFile(info.filePath()), c.written);
        EXPECT_EQ(item->mainType()->type(), T::NSFilenamesPboardType);
    }
}

TEST_F(HBFileManagerTest, WebLinkWithAPromiseBecomesAWebLocationFile)
{
    const QByteArray links
        = PropertyList::toXml(QVariantList{QVariantList{QStringLiteral("https://example.org/page")},
            QVariantList{QStringLiteral("Example: a page")}});
    const Rows rows
        = {{T::WebURLsWithTitlesPboardType, links}, {T::NSStringPboardType, "https://example.org/page"}};

    Rows promised = rows;
    promised.append({T::NSFilesPromisePboardType, PropertyList::xmlStringArray({QStringLiteral("webloc")})});
    PasteboardItem *withPromise
        = makeItem(QStringLiteral("Example: a page"), T::WebURLsWithTitlesPboardType, promised);
    materialise(withPromise);
    ASSERT_EQ(withPromise->files().size(), 1);
    const QString path = withPromise->files().first()->path();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Example: a page.webloc"));
    const QVariantMap location = PropertyList::fromData(TestSupport::readFile(path)).toMap();
    EXPECT_EQ(location.value(QStringLiteral("URL")).toString(), QStringLiteral("https://example.org/page"));
    EXPECT_EQ(location.value(QStringLiteral("urlName")).toString(), QStringLiteral("Example: a page"));
    EXPECT_EQ(location.size(), 2);

    // Without the promise the link is kept as its text.
    PasteboardItem *plain = makeItem(QStringLiteral("Example: a page"), T::WebURLsWithTitlesPboardType, rows);
    materialise(plain);
    ASSERT_EQ(plain->files().size(), 1);
    EXPECT_EQ(QFileInfo(plain->files().first()->path()).suffix(), QStringLiteral("txt"));
    EXPECT_EQ(TestSupport::readFile(plain->files().first()->path()), "https://example.org/page");

    // Links without titles give no file, and nothing else is tried.
    promised[0].second
        = PropertyList::toXml(QVariantList{QVariantList{QStringLiteral("https://example.org/")}});
    PasteboardItem *untitled = makeItem(QStringLiteral("x"), T::WebURLsWithTitlesPboardType, promised);
    materialise(untitled);
    EXPECT_TRUE(untitled->files().isEmpty());
    EXPECT_FALSE(untitled->iconIsPending());
}

TEST_F(HBFileManagerTest, DroppedFilesAreReferencedWhereTheyAre)
{
    const QString folder = TestSupport::home() + QStringLiteral("/Documents");
    const QString target = folder + QStringLiteral("/notes.txt");
    const QString other = folder + QStringLiteral("/other.txt");
    const QString link = folder + QStringLiteral("/link to notes");
    ASSERT_TRUE(TestSupport::writeFile(target, "notes"));
    ASSERT_TRUE(TestSupport::writeFile(other, "other"));
    ASSERT_TRUE(QFile::link(target, link));

    // A dropped symbolic link: recorded as its target, every file representation follows.
    PasteboardItem *item = makeItem(QStringLiteral("link to notes"), T::NSFilenamesPboardType,
        {{T::NSFilenamesPboardType, PropertyList::xmlStringArray({link})},
            {T::PublicFileURL, QUrl::fromLocalFile(link).toEncoded()},
            {T::NSURLPboardType, PropertyList::xmlStringArray({QUrl::fromLocalFile(link).toString()})},
            {T::NSStringPboardType, link.toUtf8()}});
    materialise(item);
    ASSERT_EQ(item->files().size(), 1);
    const PasteboardFile *file = item->files().first();
    EXPECT_EQ(file->path(), target);
    EXPECT_TRUE(file->isAlias());
    EXPECT_FALSE(file->isRemovable());
    EXPECT_FALSE(file->bookmarkData().isEmpty());
    EXPECT_EQ(PropertyList::stringArray(item->dataForType(T::NSFilenamesPboardType)), QStringList{target});
    EXPECT_EQ(PropertyList::stringArray(item->dataForType(T::NSURLPboardType)), QStringList{target});
    EXPECT_EQ(item->dataForType(T::PublicFileURL), QUrl::fromLocalFile(target).toEncoded());
    EXPECT_EQ(item->mainType()->type(), T::NSFilenamesPboardType);
    EXPECT_EQ(item->dataForType(T::NSStringPboardType), link.toUtf8());
    EXPECT_EQ(item->title(), QStringLiteral("link to notes"));
    EXPECT_TRUE(storageEntries().isEmpty());

    // Several files: each is recorded; the link's entry changes, the others stay listed.
    PasteboardItem *several = makeItem(QStringLiteral("2 files"), T::NSFilenamesPboardType,
        {{T::NSFilenamesPboardType, PropertyList::xmlStringArray({other, link})}});
    materialise(several);
    EXPECT_EQ(filePaths(several), (QStringList{other, target}));
    EXPECT_EQ(PropertyList::stringArray(several->dataForType(T::NSFilenamesPboardType)),
        (QStringList{other, target}));
}

TEST_F(HBFileManagerTest, FailedWriteRecordsNothing)
{
    // The storage folder's place is taken by a plain file: no folder can be made in it.
    const QString base = HBPaths::storageDirectory();
    QDir(base).removeRecursively();
    ASSERT_TRUE(TestSupport::writeFile(base, "in the way"));

    PasteboardItem *item
        = makeItem(QStringLiteral("Note"), T::NSStringPboardType, {{T::NSStringPboardType, "text"}});
    const QByteArray mainData = item->mainType()->data();
    materialise(item);
    EXPECT_TRUE(item->files().isEmpty());
    EXPECT_EQ(item->mainType()->type(), T::NSStringPboardType);
    EXPECT_EQ(item->mainType()->data(), mainData);
    EXPECT_FALSE(item->iconIsPending());
    EXPECT_TRUE(m_iconChanged.contains(item));
    EXPECT_EQ(TestSupport::readFile(base), "in the way");
}

TEST_F(HBFileManagerTest, CleanupRemovesOnlyUnreferencedFiles)
{
    const QString base = HBFileManager::basePath();
    PasteboardItem *kept
        = makeItem(QStringLiteral("kept"), T::NSStringPboardType, {{T::NSStringPboardType, "kept"}});
    materialise(kept);
    ASSERT_EQ(kept->files().size(), 1);
    const QString keptPath = kept->files().first()->path();
    const QString keptFolder = QFileInfo(keptPath).absolutePath();

    // A recorded folder (as a promised drop leaves one) keeps everything inside it.
    const QString bundle = base + QStringLiteral("/B0000000-0000-0000-0000-000000000000/Pictures.album");
    ASSERT_TRUE(TestSupport::writeFile(bundle + QStringLiteral("/inside/one.png"), "one"));
    PasteboardItem *album = PasteboardItem::pasteboardItemWithFilePaths({bundle});
    PasteboardFile *record = PasteboardFile::create();
    record->setPath(bundle);
    album->addFilesObject(record);
    ASSERT_TRUE(mainContext()->saveAndWait());

    const QString strayFolder = base + QStringLiteral("/A0000000-0000-0000-0000-000000000000");
    ASSERT_TRUE(TestSupport::writeFile(strayFolder + QStringLiteral("/stray.txt"), "stray"));
    ASSERT_TRUE(TestSupport::writeFile(keptFolder + QStringLiteral("/stray beside.txt"), "stray"));
    const QStringList hidden = {QStringLiteral(".DS_Store"), QStringLiteral(".cache/leftover.txt"),
        QStringLiteral("C0000000-0000-0000-0000-000000000000/.hidden")};
    for (const QString &path : hidden)
        ASSERT_TRUE(TestSupport::writeFile(base + u'/' + path, "hidden"));
    // Folders left empty go; a removal the program did not finish is finished.
    const QStringList emptied = {QStringLiteral("E0000000-0000-0000-0000-000000000000"),
        QStringLiteral("E1000000-0000-0000-0000-000000000000/inner/deeper")};
    for (const QString &path : emptied)
        ASSERT_TRUE(QDir().mkpath(base + u'/' + path));
    const QString unfinished = base + QStringLiteral("/.removing-1234");
    ASSERT_TRUE(TestSupport::writeFile(unfinished + QStringLiteral("/Photos/a.jpg"), "jpg"));
    // A promise waiting for its files: neither its empty folder nor what arrived so far go.
    HBFileManager &manager = HBFileManager::sharedManager();
    const QString waiting = manager.reserveFolder();
    const QString arriving = manager.reserveFolder();
    ASSERT_TRUE(TestSupport::writeFile(arriving + QStringLiteral("/first.txt"), "first"));

    bool done = false;
    HBFileManager::sharedManager().cleanup([&done] { done = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done; }));

    EXPECT_FALSE(QFileInfo::exists(strayFolder)) << "an unreferenced file's empty folder goes with it";
    QStringList held;
    QDirIterator heldFiles(HBFileManager::holdingPath(), QDir::Files, QDirIterator::Subdirectories);
    while (heldFiles.hasNext())
        held.append(heldFiles.next().section(u'/', -2));
    held.sort();
    EXPECT_EQ(held, QStringList{QStringLiteral("A0000000-0000-0000-0000-000000000000/stray.txt")})
        << "removed files are held first";
    // A file beside an item's file is kept with it: a promise's source may have written the
    // file the item stands for under a name other than the one recorded.
    EXPECT_TRUE(QFileInfo::exists(keptFolder + QStringLiteral("/stray beside.txt")));
    EXPECT_TRUE(QFileInfo::exists(keptPath));
    EXPECT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/inside/one.png")));
    for (const QString &path : hidden)
        EXPECT_TRUE(QFileInfo::exists(base + u'/' + path)) << qPrintable(path);
    for (const QString &path : emptied)
        EXPECT_FALSE(QFileInfo::exists(base + u'/' + path.section(u'/', 0, 0))) << qPrintable(path);
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    EXPECT_TRUE(QFileInfo(waiting).isDir());
    EXPECT_TRUE(QFileInfo::exists(arriving + QStringLiteral("/first.txt")));

    // Given up: the promise's folder is looked at like any other.
    manager.releaseFolder(waiting);
    manager.releaseFolder(arriving);
    runCleanup();
    EXPECT_FALSE(QFileInfo::exists(waiting));
    EXPECT_FALSE(QFileInfo::exists(arriving));
}

TEST_F(HBFileManagerTest, CleanupDoesNothingWithoutAReadableStore)
{
    const QString stray
        = HBFileManager::basePath() + QStringLiteral("/A0000000-0000-0000-0000-000000000000/a.txt");
    ASSERT_TRUE(TestSupport::writeFile(stray, "stray"));
    // A store file that can't be used: the store runs in memory and knows no files.
    HBObjectStore::shared()->close();
    const QString broken = TestSupport::home() + QStringLiteral("/broken.sqlite");
    ASSERT_TRUE(TestSupport::writeFile(broken, QByteArray(4096, 'x')));
    EXPECT_FALSE(HBObjectStore::shared()->setup(broken));

    bool done = false;
    HBFileManager::sharedManager().cleanup([&done] { done = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done; }));
    EXPECT_TRUE(QFileInfo::exists(stray));
}

namespace {

QVariant queryStore(const QString &sql)
{
    return StoreTestSupport::queryFile(HBPaths::storeFile(), sql);
}

// Writes a page of random bytes (seeded: the same every run) over the root page of the
// index on file paths, in the store file itself (its journal checkpointed first).
void damagePathIndex()
{
    StoreTestSupport::overwriteRootPage(HBPaths::storeFile(), QStringLiteral("PasteboardFile_path"));
    ASSERT_NE(queryStore(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

// Changes the paths inside the index on file paths, in the store file itself, the way a bad
// sector or a stray write would and SQLite's quick check does not see: every cell keeps its
// shape and its order, and only the table still says where the files are.
void editPathIndex()
{
    const QString path = HBPaths::storeFile();
    StoreTestSupport::checkpoint(path);
    const qint64 page
        = queryStore(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'PasteboardFile_path'"))
              .toLongLong();
    const qint64 pageSize = queryStore(QStringLiteral("PRAGMA page_size")).toLongLong();
    ASSERT_GT(page, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    QByteArray bytes = file.read(pageSize);
    ASSERT_GT(bytes.count("Kelvora Files/"), 0);
    bytes.replace("Kelvora Files/", "Kelvora Filez/");
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    ASSERT_EQ(file.write(bytes), pageSize);
    file.close();
    ASSERT_EQ(queryStore(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

} // namespace

// Clean-up removes only what a sound store says nobody references. A store that lost its
// items (vanished, emptied, damaged) or a lookup that fails keeps every file.
TEST_F(HBFileManagerTest, CleanupKeepsEveryFileWhenTheStoreCannotVouchForIt)
{
    enum When { RefusedAtStart, BeforeStart, AfterStart };
    struct Case
    {
        const char *name;
        std::function<void()> damage;
        When when;
    };
    const Case cases[] = {
        {"ZeroByteStore", [] { TestSupport::writeFile(HBPaths::storeFile(), QByteArray()); }, RefusedAtStart},
        {"VanishedStore", [] { QFile::remove(HBPaths::storeFile()); }, RefusedAtStart},
        {"DamagedIndexBeforeStart", [] { damagePathIndex(); }, RefusedAtStart},
        {"DamagedIndexAfterStart", [] { damagePathIndex(); }, AfterStart},
        // Whether the start-up check catches it or not, the index is never asked.
        {"IndexContentsEditedBeforeStart", [] { editPathIndex(); }, BeforeStart},
        {"IndexContentsEditedAfterStart", [] { editPathIndex(); }, AfterStart},
        {"DamagedRecordsAfterStart",
            [] {
                StoreTestSupport::overwriteRootPage(HBPaths::storeFile(), QStringLiteral("PasteboardFile"));
            },
            AfterStart},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HBObjectStore::shared()->close();
        QFile::remove(HBPaths::storeFile());
        QDir(HBFileManager::basePath()).removeRecursively();
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        QList<PasteboardItem *> items;
        for (int i = 0; i < 20; ++i)
            items.append(
                makeItem(QString::number(i), T::NSStringPboardType, {{T::NSStringPboardType, "text"}}));
        for (PasteboardItem *item : std::as_const(items))
            materialise(item);
        const QStringList before = storageEntries();
        ASSERT_EQ(before.size(), 40) << "a folder and a file per item";
        HBObjectStore::shared()->close();

        if (c.when == RefusedAtStart) {
            c.damage();
            const QByteArray storeBytes = TestSupport::readFile(HBPaths::storeFile());
            EXPECT_FALSE(HBObjectStore::shared()->setup());
            EXPECT_TRUE(HBObjectStore::shared()->openError());
            EXPECT_FALSE(HBObjectStore::shared()->openErrorMessage().isEmpty());
            EXPECT_EQ(TestSupport::readFile(HBPaths::storeFile()), storeBytes)
                << "the store file is untouched";
        } else if (c.when == BeforeStart) {
            c.damage();
            HBObjectStore::shared()->setup();
        } else {
            ASSERT_TRUE(HBObjectStore::shared()->setup());
            c.damage();
        }
        // As after the user removed items: no share of the folder is too large to go, so
        // only the lookup stands between the files and their removal.
        runCleanup(HBFileManager::CleanupOrigin::UserRemovedItems);
        EXPECT_EQ(storageEntries(), before);
    }
    HBObjectStore::shared()->close();
    QFile::remove(HBPaths::storeFile());
    QDir(HBFileManager::basePath()).removeRecursively();
}

// Many files unreferenced at once, with nobody having removed items, say that the store no
// longer describes the folder: a routine clean-up then moves none of them and says so once.
// After the user removed items the same clean-up goes ahead, and what it removes is held.
TEST_F(HBFileManagerTest, CleanupStopsBeforeRemovingMuchOfTheFolder)
{
    QList<PasteboardItem *> items;
    for (int i = 0; i < 10; ++i) {
        items.append(makeItem(QString::number(i), T::NSStringPboardType, {{T::NSStringPboardType, "text"}}));
        materialise(items.last());
    }
    QStringList orphaned;
    for (int i = 0; i < 6; ++i) {
        orphaned.append(items.at(i)->files().first()->path());
        ASSERT_TRUE(items.at(i)->deleteEntityIgnoringFiles(true));
    }
    ASSERT_TRUE(mainContext()->saveAndWait());
    const QStringList before = storageEntries();

    QStringList told;
    QObject::connect(&HBFileManager::sharedManager(), &HBFileManager::cleanupStopped, &m_guard,
        [&told](const QString &message) { told.append(message); });
    runCleanup();
    runCleanup();
    EXPECT_EQ(storageEntries(), before) << "nothing moved, nothing deleted";
    ASSERT_EQ(told.size(), 1) << "the user is told once";
    EXPECT_TRUE(told.first().contains(QStringLiteral("6 files")));

    runCleanup(HBFileManager::CleanupOrigin::UserRemovedItems);
    for (const QString &path : std::as_const(orphaned)) {
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath())) << "its empty folder goes too";
    }
    QStringList held;
    QDirIterator it(HBFileManager::holdingPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        held.append(QFileInfo(it.next()).fileName());
    EXPECT_EQ(held.size(), orphaned.size());
    for (int i = 6; i < 10; ++i)
        EXPECT_TRUE(QFileInfo::exists(items.at(i)->files().first()->path()));
}

// A removed file is held for a week: one an item names again (its record restored from a
// backup, say) comes back to its place at the next clean-up; older ones are dropped.
TEST_F(HBFileManagerTest, CleanupPutsBackHeldFilesAndDropsOldOnes)
{
    PasteboardItem *item
        = makeItem(QStringLiteral("note"), T::NSStringPboardType, {{T::NSStringPboardType, "kept text"}});
    materialise(item);
    const QString path = item->files().first()->path();
    const QString base = HBFileManager::basePath();
    const QString relative = path.mid(base.size());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString holding = HBFileManager::holdingPath();
    const auto batch = [&](qint64 age) -> QString { return holding + u'/' + QString::number(now - age); };
    // The item's file, held an hour ago, and an older copy of it held the day before.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(batch(3600) + relative).absolutePath()));
    ASSERT_TRUE(QFile::rename(path, batch(3600) + relative));
    ASSERT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively());
    ASSERT_TRUE(TestSupport::writeFile(batch(24 * 3600) + relative, "older text"));
    // A stray held six days ago stays; one held eight days ago goes.
    const QString recent
        = batch(6 * 24 * 3600) + QStringLiteral("/A0000000-0000-0000-0000-000000000000/a.txt");
    const QString old = batch(8 * 24 * 3600) + QStringLiteral("/B0000000-0000-0000-0000-000000000000/b.txt");
    ASSERT_TRUE(TestSupport::writeFile(recent, "recent"));
    ASSERT_TRUE(TestSupport::writeFile(old, "old"));

    runCleanup();
    EXPECT_EQ(TestSupport::readFile(path), QByteArray("kept text")) << "the newest held copy comes back";
    EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700);
    EXPECT_FALSE(QFileInfo::exists(batch(3600) + relative));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_FALSE(QFileInfo::exists(batch(8 * 24 * 3600)));
}

// A data folder moved, restored from a backup elsewhere or copied to a new disk keeps every
// item whole: the records name written files by their place in it, records of an older store
// that named them by absolute path are recognised in the storage folder they came from, and
// the file lists handed out name the files where they are now. Moved twice, to check that a
// store already relocated once follows again.
TEST_F(HBFileManagerTest, AMovedDataFolderKeepsEveryItemWhole)
{
    const QString originalRoot = qEnvironmentVariable("XDG_DATA_HOME");
    struct RestoreRoot
    {
        QString root;
        ~RestoreRoot() { qputenv("XDG_DATA_HOME", root.toUtf8()); }
    } restoreRoot{originalRoot};
    struct Case
    {
        const char *name;
        bool storedAbsolute;
    };
    const Case cases[] = {{"StoredByPlace", false}, {"StoredByAbsolutePath", true}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HBObjectStore::shared()->close();
        qputenv("XDG_DATA_HOME", originalRoot.toUtf8());
        QDir(HBPaths::applicationSupportDirectory()).removeRecursively();
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        QList<HBObjectID> ids;
        for (int i = 0; i < 6; ++i) {
            PasteboardItem *item = makeItem(QStringLiteral("note %1").arg(i), T::NSStringPboardType,
                {{T::NSStringPboardType, "text " + QByteArray::number(i)}});
            materialise(item);
            ASSERT_EQ(item->files().size(), 1);
            ids.append(item->objectID());
        }
        const QStringList before = storageEntries();
        const QString firstData = HBPaths::applicationSupportDirectory();
        HBObjectStore::shared()->close();
        EXPECT_EQ(queryStore(
                      QStringLiteral("SELECT count(*) FROM PasteboardFile WHERE path LIKE 'Kelvora Files/%'"))
                      .toInt(),
            6)
            << "written files are recorded by their place";
        if (c.storedAbsolute) {
            ASSERT_TRUE(StoreTestSupport::execFile(HBPaths::storeFile(),
                QStringLiteral("UPDATE PasteboardFile SET path = '%1/' || path").arg(firstData)));
        }

        QString data = firstData;
        for (int move = 0; move < 2; ++move) {
            SCOPED_TRACE(move);
            const QString root = TestSupport::home() + QStringLiteral("/moved %1").arg(++round);
            ASSERT_TRUE(QDir().mkpath(root));
            ASSERT_TRUE(QDir().rename(data, root + QStringLiteral("/Kelvora")));
            qputenv("XDG_DATA_HOME", root.toUtf8());
            data = HBPaths::applicationSupportDirectory();
            ASSERT_TRUE(HBObjectStore::shared()->setup());
            runCleanup();
            runRecovery();
            EXPECT_EQ(storageEntries(), before) << "no file removed, held or written again";
            for (int i = 0; i < ids.size(); ++i) {
                auto *item = mainContext()->objectWithID<PasteboardItem>(ids.at(i));
                ASSERT_NE(item, nullptr);
                ASSERT_EQ(item->files().size(), 1);
                const QString path = item->files().first()->path();
                EXPECT_TRUE(path.startsWith(data + QStringLiteral("/Kelvora Files/"))) << qPrintable(path);
                EXPECT_EQ(TestSupport::readFile(path), "text " + QByteArray::number(i));
                EXPECT_EQ(PasteboardItem::filesFromData(item->dataForType(T::NSFilenamesPboardType)),
                    QStringList{path});
                EXPECT_EQ(PasteboardItem::filesFromData(item->mainType()->data()), QStringList{path});
            }
            HBObjectStore::shared()->close();
        }
    }
    qputenv("XDG_DATA_HOME", originalRoot.toUtf8());
    ASSERT_TRUE(HBObjectStore::shared()->setup());
}

// Items of a store that is not kept get no files beside a store they will never be in.
TEST_F(HBFileManagerTest, ItemsOfAStoreInMemoryGetNoFiles)
{
    HBObjectStore::shared()->close();
    const QString broken = TestSupport::home() + QStringLiteral("/broken.sqlite");
    ASSERT_TRUE(TestSupport::writeFile(broken, QByteArray(4096, 'x')));
    ASSERT_FALSE(HBObjectStore::shared()->setup(broken));
    const QStringList before = storageEntries();
    PasteboardItem *item
        = makeItem(QStringLiteral("memo"), T::NSStringPboardType, {{T::NSStringPboardType, "text"}});
    materialise(item);
    EXPECT_TRUE(item->files().isEmpty());
    EXPECT_FALSE(item->iconIsPending());
    EXPECT_EQ(storageEntries(), before);
}

// An earlier run that ended between an item's save and the writing of its file: the launch
// writes what is missing from the stored representations. The user's own files are not
// content: one the user deleted stays a reference and nothing is written for it.
TEST_F(HBFileManagerTest, LaunchWritesWhatAnEarlierRunSavedButNeverWrote)
{
    // Saved, never written (no file record at all).
    PasteboardItem *unwritten = makeItem(
        QStringLiteral("Never written"), T::NSStringPboardType, {{T::NSStringPboardType, "saved text"}});
    // Written and recorded, then the file vanished.
    PasteboardItem *lost
        = makeItem(QStringLiteral("Lost"), T::NSHTMLPboardType, {{T::NSHTMLPboardType, "<b>html</b>"}});
    materialise(lost);
    ASSERT_EQ(lost->files().size(), 1);
    const QString lostPath = lost->files().first()->path();
    ASSERT_TRUE(QFile::remove(lostPath));
    // The user's own file, dropped and then deleted by the user.
    const QString own = TestSupport::home() + QStringLiteral("/own file.txt");
    ASSERT_TRUE(TestSupport::writeFile(own, "own"));
    PasteboardItem *dropped = makeItem(QStringLiteral("own file.txt"), T::NSFilenamesPboardType,
        {{T::NSFilenamesPboardType, PropertyList::xmlStringArray({own})}});
    materialise(dropped);
    ASSERT_EQ(filePaths(dropped), QStringList{own});
    ASSERT_TRUE(QFile::remove(own));
    // Files dropped and saved but never recorded: the file list stands for them as it is.
    const QString listedPath = TestSupport::home() + QStringLiteral("/listed file.txt");
    ASSERT_TRUE(TestSupport::writeFile(listedPath, "listed"));
    PasteboardItem *listed = makeItem(QStringLiteral("listed file.txt"), T::NSFilenamesPboardType,
        {{T::NSFilenamesPboardType, PropertyList::xmlStringArray({listedPath})}});
    const HBObjectID unwrittenId = unwritten->objectID();
    const HBObjectID lostId = lost->objectID();
    const HBObjectID droppedId = dropped->objectID();
    const HBObjectID listedId = listed->objectID();

    // A fresh launch: nothing of the items in memory.
    HBObjectStore::shared()->close();
    ASSERT_TRUE(HBObjectStore::shared()->setup());
    runRecovery();

    HBObjectContext *context = mainContext();
    auto *again = context->objectWithID<PasteboardItem>(unwrittenId);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->files().size(), 1);
    EXPECT_EQ(TestSupport::readFile(again->files().first()->path()), QByteArray("saved text"));

    auto *rewritten = context->objectWithID<PasteboardItem>(lostId);
    ASSERT_NE(rewritten, nullptr);
    ASSERT_EQ(rewritten->files().size(), 1);
    EXPECT_NE(rewritten->files().first()->path(), lostPath);
    EXPECT_EQ(TestSupport::readFile(rewritten->files().first()->path()), QByteArray("<b>html</b>"));
    EXPECT_EQ(PasteboardItem::filesFromData(rewritten->dataForType(T::NSFilenamesPboardType)),
        QStringList{rewritten->files().first()->path()})
        << "the file list names the new file only";

    auto *reference = context->objectWithID<PasteboardItem>(droppedId);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(filePaths(reference), QStringList{own});

    auto *stillListed = context->objectWithID<PasteboardItem>(listedId);
    ASSERT_NE(stillListed, nullptr);
    EXPECT_TRUE(stillListed->files().isEmpty());
    EXPECT_EQ(PasteboardItem::filesFromData(stillListed->dataForType(T::NSFilenamesPboardType)),
        QStringList{listedPath});

    // A second launch finds nothing left to write.
    const QStringList entries = storageEntries();
    runRecovery();
    EXPECT_EQ(storageEntries(), entries);
}

TEST_F(HBFileManagerTest, MaterialisationRunsInOrderAndNeverBesideACleanup)
{
    // Clean-ups queued between materialisations: had one run while a file was written but
    // not yet recorded, that file would be gone.
    constexpr int count = 30;
    QList<PasteboardItem *> items;
    QList<int> completed;
    for (int i = 0; i < count; ++i) {
        items.append(makeItem(
            QString::number(i), T::NSHTMLPboardType, {{T::NSHTMLPboardType, QByteArray::number(i)}}));
        HBFileManager::sharedManager().makeFileForItemIfNeeded(
            items.last(), nullptr, [&completed, i] { completed.append(i); });
        HBFileManager::sharedManager().cleanup();
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return completed.size() == count; }, std::chrono::seconds(20)));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(completed.at(i), i);
        ASSERT_EQ(items.at(i)->files().size(), 1) << i;
        EXPECT_EQ(TestSupport::readFile(items.at(i)->files().first()->path()), QByteArray::number(i));
    }
}

TEST_F(HBFileManagerTest, LinkTargetsAreDownloaded)
{
    TestHttpServer server;
    ASSERT_TRUE(server.listen());
    const QByteArray picture = encodedImage("PNG");
    server.respond(QStringLiteral("/images/cat.png"), 200, picture, "image/png");
    server.respond(QStringLiteral("/gone.png"), 404, "<html>gone</html>", "text/html");
    const QString local = TestSupport::home() + QStringLiteral("/local file.pdf");
    ASSERT_TRUE(TestSupport::writeFile(local, "%PDF local"));

    struct Case
    {
        const char *name;
        QString link;
        QString fileName; ///< empty: no file
        QByteArray content;
    };
    const Case cases[] = {
        {"http", server.url(QStringLiteral("/images/cat.png")).toString(), QStringLiteral("Cat.png"),
            picture},
        {"not found", server.url(QStringLiteral("/gone.png")).toString(), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_iconChanged.clear();
        const QStringList entriesBefore = storageEntries();
        PasteboardItem *item = makeItem(QStringLiteral("Cat"), T::NSURLPboardType,
            {{T::NSURLPboardType, PropertyList::xmlStringArray({c.link})},
                {T::NSFilesPromisePboardType, PropertyList::xmlStringArray({QStringLiteral("png")})}});
        materialise(item);
        // The download ends with a second change of the item's picture.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return m_iconChanged.count(item) >= 2; }));
        EXPECT_FALSE(item->iconIsPending());
        if (c.fileName.isEmpty()) {
            EXPECT_TRUE(item->files().isEmpty());
            EXPECT_EQ(storageEntries(), entriesBefore) << "nothing left behind";
            continue;
        }
        ASSERT_EQ(item->files().size(), 1);
        const QString path = item->files().first()->path();
        EXPECT_EQ(QFileInfo(path).fileName(), c.fileName);
        EXPECT_EQ(TestSupport::readFile(path), c.content);
        EXPECT_EQ(modeOf(path), 0600);
        EXPECT_EQ(item->mainType()->type(), T::NSFilenamesPboardType);
        EXPECT_EQ(PropertyList::stringArray(item->dataForType(T::NSURLPboardType)), QStringList{c.link})
            << "the link keeps its address";
    }
    EXPECT_TRUE(TestSupport::waitUntil([] { return !HBFileManager::sharedManager().downloadRequest(); }));

    // A link to a local file is no download: the file was not dropped, and a copy would
    // leave a private file where the user never put it.
    ASSERT_TRUE(QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QStringList entriesBefore = storageEntries();
    PasteboardItem *item = makeItem(QStringLiteral("Cat"), T::NSURLPboardType,
        {{T::NSURLPboardType, PropertyList::xmlStringArray({QUrl::fromLocalFile(local).toString()})},
            {T::NSFilesPromisePboardType, PropertyList::xmlStringArray({QStringLiteral("pdf")})}});
    materialise(item);
    EXPECT_FALSE(item->iconIsPending());
    EXPECT_TRUE(item->files().isEmpty());
    EXPECT_EQ(storageEntries(), entriesBefore);
    EXPECT_FALSE(HBFileManager::sharedManager().downloadRequest());
}

// An add answers that it was added only when the item's file records are saved too: a store
// that takes the item and refuses its records (here a trigger refuses every new record, as
// a store damaged between the two saves would) makes the add answer false, and whatever was
// written for the item is removed again.
TEST_F(HBFileManagerTest, AnAddWhoseFileRecordsAreRefusedIsNotAdded)
{
    const QString dropped = TestSupport::home() + QStringLiteral("/kept.txt");
    ASSERT_TRUE(TestSupport::writeFile(dropped, "the user's own"));
    HBPasteboardHelper &intake = HBPasteboardHelper::sharedHelper();
    intake.setFileMaker(
        [](PasteboardItem *item, const Pasteboard *pasteboard, const HBPasteboardHelper::Recorded &recorded) {
            HBFileManager::sharedManager().makeFileForItemIfNeeded(item, pasteboard, recorded);
        });
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "records refused" : "records saved");
        if (refused) {
            sqlite3 *db = nullptr;
            ASSERT_EQ(sqlite3_open(HBPaths::storeFile().toUtf8().constData(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db,
                          "CREATE TRIGGER refuse BEFORE INSERT ON PasteboardFile "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                          nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        }
        const QStringList before = storageEntries();
        const int records = queryStore(QStringLiteral("SELECT count(*) FROM PasteboardFile")).toInt();
        std::optional<bool> added;
        intake.addItemsWithFilePaths({dropped}, {}, {}, [&added](bool ok) { added = ok; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return added.has_value(); }));
        EXPECT_EQ(*added, !refused);
        EXPECT_EQ(queryStore(QStringLiteral("SELECT count(*) FROM PasteboardFile")).toInt(),
            records + (refused ? 0 : 1));
        EXPECT_EQ(storageEntries(), before);

        // Written content alike: its file goes again with its refused record.
        std::optional<bool> textAdded;
        PasteboardItem *text
            = makeItem(QStringLiteral("note"), T::NSStringPboardType, {{T::NSStringPboardType, "text"}});
        HBFileManager::sharedManager().makeFileForItemIfNeeded(
            text, nullptr, HBFileManager::Recorded([&textAdded](bool ok) { textAdded = ok; }));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return textAdded.has_value(); }));
        EXPECT_EQ(*textAdded, !refused);
        EXPECT_EQ(storageEntries().size(), before.size() + (refused ? 0 : 2));
    }
    intake.setFileMaker({});
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(HBPaths::storeFile().toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

namespace {

// Overwrites part of page `page` (1-based) of the store file with seeded random bytes, in
// the file itself, its journal checkpointed first; `from` skips the page's first bytes (the
// file header on page 1).
void overwritePage(qint64 page, qint64 from = 0)
{
    const QString path = HBPaths::storeFile();
    const qint64 pageSize = queryStore(QStringLiteral("PRAGMA page_size")).toLongLong();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page - 1) * pageSize + from));
    std::mt19937 random(29);
    QByteArray junk(int(pageSize - from), '\0');
    for (char &byte : junk)
        byte = char(random() & 0xff);
    ASSERT_EQ(file.write(junk), junk.size());
}

qint64 rootPage(const QString &name)
{
    return queryStore(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(name))
        .toLongLong();
}

// The seal an earlier version wrote at a clean exit, for the file as it is now: what it
// would have found when damage was written below the file system, since such a write
// changes none of the file's times. That version took it for the check of every page.
void sealAsItIsNow()
{
    const QString path = HBPaths::storeFile();
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    const QList<qint64> fields{qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
        qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec),
        qint64(info.st_ctim.tv_nsec), QDateTime::currentSecsSinceEpoch()};
    QByteArray line = "kelvora-seal-1";
    for (const qint64 field : fields)
        line += ' ' + QByteArray::number(field);
    ASSERT_TRUE(TestSupport::writeFile(path + QStringLiteral("-sealed"), line + '\n'));
}

} // namespace

// Damage is found before anything writes to the store or deletes a file: whatever stands
// beside the file (a seal that matches it exactly, a FIFO), and whichever kind of page holds
// the damage, the launch's check finds it, the clean-up deletes nothing, and an add answers
// that it was not kept. The store file itself is never written again.
TEST_F(HBFileManagerTest, DamageIsFoundBeforeAnythingIsWrittenOrDeleted)
{
    struct Case
    {
        const char *name;
        std::function<void()> damage;
    };
    const auto indexPage = [] { overwritePage(rootPage(QStringLiteral("PasteboardFile_path"))); };
    const Case cases[] = {
        {"index page, sealed as it is now",
            [&] {
                indexPage();
                sealAsItIsNow();
            }},
        {"index page, a FIFO as its seal",
            [&] {
                indexPage();
                ASSERT_EQ(
                    ::mkfifo(QFile::encodeName(HBPaths::storeFile() + QStringLiteral("-sealed")).constData(),
                        0600),
                    0);
            }},
        {"schema page", [] { overwritePage(1, 100); }},
        {"item table", [] { overwritePage(rootPage(QStringLiteral("PasteboardItem"))); }},
        {"representation table", [] { overwritePage(rootPage(QStringLiteral("PasteboardType"))); }},
        {"file table", [] { overwritePage(rootPage(QStringLiteral("PasteboardFile"))); }},
        {"index page", indexPage},
        {"overflow page of a long text",
            [] {
                const qint64 overflow
                    = queryStore(QStringLiteral("SELECT min(pageno) FROM dbstat WHERE pagetype = 'overflow'"))
                          .toLongLong();
                ASSERT_GT(overflow, 1);
                overwritePage(overflow);
            }},
    };
    HBPasteboardHelper &intake = HBPasteboardHelper::sharedHelper();
    intake.setFileMaker(
        [](PasteboardItem *item, const Pasteboard *pasteboard, const HBPasteboardHelper::Recorded &recorded) {
            HBFileManager::sharedManager().makeFileForItemIfNeeded(item, pasteboard, recorded);
        });
    const QString dropped = TestSupport::home() + QStringLiteral("/dropped.txt");
    ASSERT_TRUE(TestSupport::writeFile(dropped, "the user's own"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HBObjectStore::shared()->close();
        for (const char *suffix : {"", "-wal", "-shm", "-sealed"})
            QFile::remove(HBPaths::storeFile() + QString::fromLatin1(suffix));
        QDir(HBFileManager::basePath()).removeRecursively();
        ASSERT_TRUE(HBObjectStore::shared()->setup());
        QList<PasteboardItem *> items;
        for (int i = 0; i < 20; ++i)
            items.append(makeItem(QString::number(i), T::NSStringPboardType,
                {{T::NSStringPboardType, QByteArray(i == 19 ? 64 * 1024 : 4, 'a' + char(i))}}));
        for (PasteboardItem *item : std::as_const(items))
            materialise(item);
        const QStringList before = storageEntries();
        ASSERT_EQ(before.size(), 40) << "a folder and a file per item";
        ASSERT_TRUE(HBObjectStore::shared()->seal());
        HBObjectStore::shared()->close();

        c.damage();
        ASSERT_NE(queryStore(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        const QByteArray damaged = TestSupport::readFile(HBPaths::storeFile());

        // As at launch: the check begins first, and the store opens while it may still run.
        HBObjectStore::beginIntegrityCheck();
        HBObjectStore::shared()->setup();
        HBObjectStore::shared()->waitForVerdict(std::chrono::seconds(20));
        EXPECT_FALSE(HBObjectStore::shared()->keepsItems());
        EXPECT_FALSE(HBObjectStore::shared()->notKeptMessage().isEmpty());
        runCleanup();
        EXPECT_EQ(storageEntries(), before) << "no file is deleted";

        std::optional<bool> added;
        intake.addItemsWithFilePaths({dropped}, {}, {}, [&added](bool ok) { added = ok; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return added.has_value(); }));
        EXPECT_FALSE(*added) << "an add answers that it was not kept";
        EXPECT_FALSE(HBObjectStore::shared()->seal());
        HBObjectStore::shared()->close();
        EXPECT_EQ(TestSupport::readFile(HBPaths::storeFile()), damaged) << "the store file is never written";
        EXPECT_EQ(storageEntries(), before);
    }
    intake.setFileMaker({});
    HBObjectStore::shared()->close();
    for (const char *suffix : {"", "-wal", "-shm", "-sealed"})
        QFile::remove(HBPaths::storeFile() + QString::fromLatin1(suffix));
    QDir(HBFileManager::basePath()).removeRecursively();
}
