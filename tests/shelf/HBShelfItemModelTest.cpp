// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf list's model: row-precise changes under QAbstractItemModelTester, and what a
// row shows.
#include "HBShelfItemModel.h"
#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "PasteboardItem.h"
#include "PasteboardType.h"
#include "PasteboardTypes.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ShelfModelTest : public ::testing::Test
{
protected:
    void SetUp() override { HBObjectStore::shared()->setup(); }
    void TearDown() override { HBObjectStore::shared()->close(); }

    QList<PasteboardItem *> make(int count)
    {
        QList<PasteboardItem *> items;
        for (int i = 0; i < count; ++i) {
            PasteboardItem *item = PasteboardItem::create();
            item->setTitle(QStringLiteral("item %1").arg(i));
            items.append(item);
        }
        return items;
    }
};

} // namespace

TEST_F(ShelfModelTest, SetItemsAnnouncesInsertsRemovalsAndMovesWithoutReset)
{
    HBShelfItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    const QList<PasteboardItem *> items = make(6);
    const auto at = [&](std::initializer_list<int> rows) {
        QList<PasteboardItem *> list;
        for (int row : rows)
            list.append(items.at(row));
        return list;
    };

    struct Step
    {
        const char *name;
        QList<PasteboardItem *> list;
    };
    const Step steps[] = {
        {"load", at({0, 1, 2, 3})},
        {"same list", at({0, 1, 2, 3})},
        {"remove middle and end", at({0, 2})},
        {"insert at the top and between", at({4, 0, 5, 2})},
        {"reorder", at({2, 5, 0, 4})},
        {"remove and insert together", at({1, 5, 3})},
        {"empty", {}},
        {"again", at({3, 1})},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        model.setItems(step.list);
        EXPECT_EQ(model.items(), step.list);
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(inserts.count(), 0);
    EXPECT_GT(removals.count(), 0);
    EXPECT_GT(moves.count(), 0);

    model.removeRowsAt({1, 0, 7, -1});
    EXPECT_TRUE(model.isEmpty());
    model.appendItem(items.at(0));
    model.appendItem(items.at(1));
    model.appendItem(items.at(2));
    model.removeRowsAt({0, 2});
    EXPECT_EQ(model.items(), at({1}));
}

TEST_F(ShelfModelTest, RowShowsTitlePictureAndPendingAlpha)
{
    PasteboardItem *untitled = PasteboardItem::create();
    PasteboardItem *text = PasteboardItem::create();
    text->setTitle(QStringLiteral("notes.txt"));
    PasteboardItem *picture = PasteboardItem::create();
    picture->setTitle(QStringLiteral("photo"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    picture->setIconImage(image);
    picture->setIconIsPending(true);

    HBShelfItemModel model;
    model.setItems({untitled, text, picture});
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("<No Title>"));
    EXPECT_EQ(model.index(1).data().toString(), QStringLiteral("notes.txt"));
    // Without a picture of its own a row shows its type's icon.
    EXPECT_EQ(model.index(1).data(HBShelfItemModel::PictureRole).userType(), QMetaType::QIcon);
    EXPECT_FALSE(model.index(1).data(HBShelfItemModel::PictureRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.index(0).data(HBShelfItemModel::PictureRole).value<QIcon>().isNull())
        << "no extension: the generic file icon";
    EXPECT_EQ(model.index(2).data(HBShelfItemModel::PictureRole).value<QImage>(), image);
    EXPECT_DOUBLE_EQ(model.index(1).data(HBShelfItemModel::PictureAlphaRole).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(model.index(2).data(HBShelfItemModel::PictureAlphaRole).toDouble(), 0.8);

    // A changed item is announced on its row alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.itemChanged(text);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShelfModelTest, DeferredTypeIconsArriveOnTheirRowsOnceLookedUp)
{
    // Extensions no other test looks up, so that nothing is cached yet.
    PasteboardItem *first = PasteboardItem::create();
    first->setTitle(QStringLiteral("deferred.odt"));
    PasteboardItem *second = PasteboardItem::create();
    second->setTitle(QStringLiteral("deferred.ods"));
    PasteboardItem *picture = PasteboardItem::create();
    picture->setTitle(QStringLiteral("deferred.xcf"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    picture->setIconImage(image);

    HBShelfItemModel model;
    HBShelfItemModel other;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    HBShelfItemModel::deferTypeIconLookups();
    model.setItems({first, second, picture});
    other.setItems({second});
    // While deferred: no type icon yet, but a row's own picture as ever.
    EXPECT_TRUE(model.index(0).data(HBShelfItemModel::PictureRole).value<QIcon>().isNull());
    EXPECT_TRUE(other.index(0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(model.index(2).data(HBShelfItemModel::PictureRole).value<QImage>(), image);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy otherChanged(&other, &QAbstractItemModel::dataChanged);
    HBShelfItemModel::lookUpDeferredTypeIcons();
    // Every model's rows are told, with the picture roles, and now show the icons.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 2);
    EXPECT_TRUE(changed.at(0).at(2).value<QList<int>>().contains(HBShelfItemModel::PictureRole));
    EXPECT_EQ(otherChanged.size(), 1);
    EXPECT_FALSE(model.index(0).data(HBShelfItemModel::PictureRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.index(1).data(HBShelfItemModel::PictureRole).value<QIcon>().isNull());
    EXPECT_FALSE(other.index(0).data(Qt::DecorationRole).value<QIcon>().isNull());

    // The deferral ended: later rows look their icons up at once.
    PasteboardItem *later = PasteboardItem::create();
    later->setTitle(QStringLiteral("deferred.odp"));
    model.appendItem(later);
    EXPECT_FALSE(model.index(3).data(HBShelfItemModel::PictureRole).value<QIcon>().isNull());
}

TEST_F(ShelfModelTest, DrawnRowKeepsItsPictureAtRowSizeAndTheItemLetsGoOfItsOwn)
{
    // A colour: its picture can be made again from the item alone.
    PasteboardItem *item = PasteboardItem::create();
    PasteboardType *colour = PasteboardType::create();
    colour->setType(PasteboardTypes::NSColorPboardType);
    colour->setData(QByteArray("\xff\xff\0\0\0\0\xff\xff", 8));
    item->addTypesObject(colour);
    item->setMainType(colour);
    QImage full(256, 256, QImage::Format_ARGB32);
    full.fill(Qt::red);
    item->setIconImage(full);

    HBShelfItemModel model;
    model.setItems({item});
    const QImage drawn = model.index(0).data(HBShelfItemModel::PictureRole).value<QImage>();
    EXPECT_EQ(drawn.size(), QSize(HBShelfItemModel::pictureExtent, HBShelfItemModel::pictureExtent));
    EXPECT_TRUE(item->iconImageInMemory().isNull()) << "no full-size picture kept for a drawn row";
    EXPECT_EQ(model.index(0).data(HBShelfItemModel::PictureRole).value<QImage>(), drawn);

    // Rows without the picture at hand (another list; one that left the cache) have it made
    // again and redraw when it arrives.
    HBShelfItemModel other;
    other.setItems({item});
    QSignalSpy changed(&other, &QAbstractItemModel::dataChanged);
    QObject::connect(HBNotificationCenter::defaultCenter(), &HBNotificationCenter::posted, &other,
        [&](const QString &name, QObject *object) {
            if (name == HBNotifications::IconChanged)
                other.pictureChanged(qobject_cast<PasteboardItem *>(object));
        });
    EXPECT_EQ(other.index(0).data(HBShelfItemModel::PictureRole).userType(), QMetaType::QIcon);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return changed.count() > 0; }));
    const QImage remade = other.index(0).data(HBShelfItemModel::PictureRole).value<QImage>();
    ASSERT_EQ(remade.size(), drawn.size());
    EXPECT_EQ(remade.pixelColor(remade.width() / 2, remade.height() / 2), QColor(Qt::red));
}

// Rows loaded by id make their items only when asked, a block at a time; a reload keeps the
// rows (and so the view's selection) of items that stay, loaded or not, also once a save has
// given an appended item its stored id.
TEST_F(ShelfModelTest, RowsLoadedByIdMakeTheirItemsWhenAsked)
{
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    constexpr int count = 300;
    QList<qint64> stored;
    {
        // Saved by another context, so that the main one holds no object of them.
        auto writer = HBObjectStore::shared()->newContext();
        QList<PasteboardItem *> written;
        for (int i = 0; i < count; ++i) {
            PasteboardItem *item = PasteboardItem::create(writer.get());
            item->setTitle(QStringLiteral("item %1").arg(i));
            item->setOrder(i);
            written.append(item);
        }
        ASSERT_TRUE(writer->saveAndWait());
        for (const PasteboardItem *item : std::as_const(written))
            stored.append(item->objectID().rowId);
    }
    ASSERT_EQ(context->fetchItemIDs(), stored);

    HBShelfItemModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    model.setItemIDs(stored, context);
    ASSERT_EQ(model.count(), count);
    EXPECT_FALSE(model.isRowLoaded(250));
    EXPECT_EQ(model.data(model.index(250), Qt::DisplayRole).toString(), QStringLiteral("item 250"));
    EXPECT_TRUE(model.isRowLoaded(250));
    EXPECT_TRUE(model.isRowLoaded(251)) << "its neighbours are read with it";
    EXPECT_FALSE(model.isRowLoaded(0));
    PasteboardItem *loaded = model.itemAt(250);

    // An item made elsewhere for a row not loaded yet is found on that row.
    auto *tenth = context->objectWithID<PasteboardItem>({HBEntity::Item, stored.at(10)});
    EXPECT_EQ(model.rowOf(tenth), 10);
    EXPECT_EQ(model.itemAt(10), tenth);

    // A new item appended unsaved, then saved; one stored item deleted elsewhere.
    PasteboardItem *appended = PasteboardItem::create();
    appended->setTitle(QStringLiteral("appended"));
    appended->setOrder(count);
    model.appendItem(appended);
    ASSERT_TRUE(context->saveAndWait());
    {
        auto other = HBObjectStore::shared()->newContext();
        ASSERT_TRUE(other->deleteObject(other->objectWithID({HBEntity::Item, stored.at(100)})));
        ASSERT_TRUE(other->saveAndWait());
    }
    TestSupport::waitUntil([&] { return !context->fetchItemIDs().contains(stored.at(100)); });
    inserts.clear();
    removals.clear();
    model.setItemIDs(context->fetchItemIDs(), context);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), 0) << "the appended row keeps its place under its stored id";
    ASSERT_EQ(removals.count(), 1);
    EXPECT_EQ(removals.first().at(1).toInt(), 100);
    EXPECT_EQ(model.count(), count);
    EXPECT_EQ(model.itemAt(count - 1), appended);
    EXPECT_EQ(model.rowOf(loaded), 249);
    EXPECT_EQ(model.items(), context->fetchItems());

    // Rows acted on together are read together, in the order asked.
    const QList<PasteboardItem *> picked = model.itemsAt({5, 3, count + 7, 4});
    EXPECT_EQ(picked, (QList<PasteboardItem *>{model.itemAt(5), model.itemAt(3), model.itemAt(4)}));
    EXPECT_EQ(picked.first()->title(), QStringLiteral("item 5"));
}

// A row whose item left the store before the row was ever drawn shows nothing, is left out
// of the items, and goes with the next reload.
TEST_F(ShelfModelTest, RowOfAnItemGoneBeforeItWasReadIsEmpty)
{
    HBObjectContext *context = HBObjectStore::shared()->defaultContext();
    QList<qint64> ids;
    {
        auto writer = HBObjectStore::shared()->newContext();
        for (int i = 0; i < 3; ++i)
            PasteboardItem::create(writer.get())->setOrder(i);
        ASSERT_TRUE(writer->saveAndWait());
    }
    ids = context->fetchItemIDs();
    HBShelfItemModel model;
    model.setItemIDs(ids, context);
    ASSERT_EQ(model.count(), 3);
    {
        auto other = HBObjectStore::shared()->newContext();
        ASSERT_TRUE(other->deleteObject(other->objectWithID({HBEntity::Item, ids.at(1)})));
        ASSERT_TRUE(other->saveAndWait());
    }
    EXPECT_EQ(model.itemAt(1), nullptr);
    EXPECT_FALSE(model.data(model.index(1), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.items().size(), 2);
    model.setItemIDs(context->fetchItemIDs(), context);
    EXPECT_EQ(model.count(), 2);
}
