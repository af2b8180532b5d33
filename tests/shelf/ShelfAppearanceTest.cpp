// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf's look: luminosity, the buttons and labels that follow the shelf colour, the
// corner shapes of the background and of the list's mask, and the views that let input
// through.
#include "HBCompositor.h"
#include "HBDynamicColorView.h"
#include "HBFakeCompositor.h"
#include "HBNoInteractionImageView.h"
#include "HBNoInteractionView.h"
#include "HBOverlayScrollBar.h"
#include "HBPreviewPopover.h"
#include "HBRoundedCornersScrollView.h"
#include "HBTableRowView.h"
#include "HBUserDefaults.h"
#include "HBWindowBackgroundView.h"
#include "JVMagicalButton.h"
#include "JVMagicalTextField.h"
#include "NSColorHelpers.h"
#include "NVContrast.h"
#include "NVWindowShape.h"

#include "TestSupport.h"

#include <QCursor>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QImage rendered(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(ShelfLuminosity, WeighsRedGreenAndBlueAndConvertsOtherModels)
{
    EXPECT_DOUBLE_EQ(nv_luminosity(Qt::black), 0);
    EXPECT_DOUBLE_EQ(nv_luminosity(QColor::fromRgbF(1, 0, 0)), double(0.299f));
    EXPECT_DOUBLE_EQ(nv_luminosity(QColor::fromRgbF(0, 1, 0)), double(0.587f));
    EXPECT_DOUBLE_EQ(nv_luminosity(QColor::fromRgbF(0, 0, 1)), double(0.114f));
    // The single-precision factors add up to slightly more than 1, so mid grey is light.
    EXPECT_TRUE(nv_isLightColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(nv_isLightColor(QColor::fromRgbF(0.49f, 0.49f, 0.49f)));
    // A grey given in another model measures as its RGB equivalent.
    const QColor hsvGrey = QColor::fromHsvF(0, 0, 0.5f);
    const QColor cmykGrey = QColor::fromCmykF(0, 0, 0, 0.5f);
    EXPECT_NEAR(nv_luminosity(hsvGrey), nv_luminosity(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), 1e-4);
    EXPECT_NEAR(nv_luminosity(cmykGrey), nv_luminosity(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), 1e-4);
    EXPECT_DOUBLE_EQ(nv_luminosity(QColor()), 0);
    // Either side of the threshold.
    EXPECT_TRUE(nv_isLightColor(QColor::fromRgbF(1, 0.343f, 0)));
    EXPECT_FALSE(nv_isLightColor(QColor::fromRgbF(1, 0.341f, 0)));
}

TEST(ShelfMagicalViews, ButtonsAndLabelsSwitchWithTheShelfColour)
{
    JVMagicalButton button;
    button.setImageName(QStringLiteral("icon-settings"));
    button.setDarkImageName(QStringLiteral("icon-settings-dark"));
    JVMagicalTextField label;
    ASSERT_FALSE(button.originalImage().isNull());
    ASSERT_FALSE(button.darkImage().isNull());

    // Until a colour is handed in, the setting's default, which is dark: the layout's image,
    // white text.
    EXPECT_EQ(button.windowColor(), HBUserDefaults::defaultWindowColor());
    EXPECT_FALSE(button.showsDarkImage());
    EXPECT_EQ(label.textColor(), QColor(Qt::white));
    EXPECT_EQ(label.originalColor(), QColor(Qt::white));

    const auto setColour = [&](const QColor &colour) {
        button.setWindowColor(colour);
        label.setWindowColor(colour);
    };
    setColour(Qt::white);
    EXPECT_TRUE(button.showsDarkImage());
    EXPECT_NEAR(button.lastCheck(), 1.0, 1e-6);
    EXPECT_EQ(label.textColor(), QColor::fromRgbF(0, 0, 0, 0.9f));

    setColour(QColor(20, 30, 40));
    EXPECT_FALSE(button.showsDarkImage());
    EXPECT_EQ(label.textColor(), QColor(Qt::white));

    // The emphasised row style gives white text; the normal one the original colour.
    label.setBackgroundStyle(JVMagicalTextField::EmphasizedBackgroundStyle);
    EXPECT_EQ(label.textColor(), QColor(Qt::white));
}

TEST(ShelfMagicalViews, LabelAdaptsOnceToTheSameColour)
{
    JVMagicalTextField label;
    const int atLoad = label.textColorChanges();
    EXPECT_EQ(atLoad, 1) << "the first evaluation always applies";
    label.setBackgroundColor(Qt::yellow);
    label.setBackgroundColor(Qt::yellow);
    EXPECT_EQ(label.textColorChanges(), atLoad + 1);
    EXPECT_EQ(label.textColor(), QColor::fromRgbF(0, 0, 0, 0.9f));

    // Black (luminosity 0, the starting value) handed to a light label still sets the text
    // colour.
    JVMagicalTextField onBlack;
    onBlack.setWindowColor(Qt::white);
    onBlack.setWindowColor(Qt::black);
    EXPECT_EQ(onBlack.textColorChanges(), 3);
    EXPECT_EQ(onBlack.textColor(), QColor(Qt::white));
}

TEST(ShelfBackground, CornersCurveOnTheSideFacingTheScreensInterior)
{
    HBWindowBackgroundView view;
    view.resize(60, 80);
    view.setCornerRadius(12);
    EXPECT_EQ(view.backgroundColor(), HBUserDefaults::defaultWindowColor());

    // Pixels just inside each corner: (left, top), (right, top), (left, bottom), (right, bottom).
    const QPoint corners[] = {{1, 1}, {58, 1}, {1, 78}, {58, 78}};
    struct Row
    {
        int shape;
        bool filled[4];
    };
    const Row rows[] = {
        {0, {true, false, true, false}},
        {1, {false, true, false, true}},
        {2, {false, false, false, false}},
        {7, {false, false, false, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.shape);
        view.setCurvedCorners(row.shape);
        const QImage image = rendered(view);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(qAlpha(image.pixel(corners[i])) > 200, row.filled[i]) << i;
        EXPECT_EQ(qAlpha(image.pixel(30, 40)), 255);
    }

    // The colour is the one handed in.
    view.setWindowColor(QColor(200, 10, 10));
    EXPECT_EQ(view.backgroundColor(), QColor(200, 10, 10));
    HBDynamicColorView plain;
    EXPECT_EQ(plain.backgroundColor(), HBUserDefaults::defaultWindowColor());
    plain.setWindowColor(QColor(200, 10, 10));
    EXPECT_EQ(plain.backgroundColor(), QColor(200, 10, 10));
}

TEST(ShelfBackground, ListMaskHasTheSameShape)
{
    HBRoundedCornersScrollView scroll;
    scroll.resize(60, 80);
    scroll.show();
    scroll.setCornerRadius(12);
    scroll.setCurvedCorners(0);
    EXPECT_TRUE(scroll.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(scroll.mask().contains(QPoint(59, 0)));
    EXPECT_FALSE(scroll.mask().contains(QPoint(59, 79)));
    scroll.setCurvedCorners(1);
    EXPECT_FALSE(scroll.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(scroll.mask().contains(QPoint(59, 0)));
    // The mask follows the size.
    scroll.resize(60, 200);
    EXPECT_TRUE(scroll.mask().contains(QPoint(59, 150)));
    EXPECT_FALSE(scroll.mask().contains(QPoint(0, 199)));
}

TEST(ShelfNoInteraction, ClicksAndDropsPassThrough)
{
    QWidget parent;
    parent.resize(100, 100);
    auto *beneath = new QWidget(&parent);
    beneath->setGeometry(0, 0, 100, 100);
    auto *cover = new HBNoInteractionView(&parent);
    cover->setGeometry(0, 0, 100, 100);
    auto *image = new HBNoInteractionImageView(&parent);
    image->setGeometry(0, 0, 50, 50);
    image->setImageName(QStringLiteral("icon-arrow"));
    EXPECT_FALSE(image->image().isNull());
    // Qt's hit test for the pointer and for drag and drop.
    EXPECT_EQ(parent.childAt(10, 10), beneath);
    EXPECT_EQ(parent.childAt(80, 80), beneath);
    EXPECT_EQ(cover->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(image->acceptDrops());
}

TEST(ShelfSelection, ASelectedRowStandsOutOnEveryShelfColour)
{
    // The shelf colours users choose, the default among them; the fill is worked out from
    // each, never one fixed tint.
    const struct
    {
        const char *name;
        QColor shelf;
    } table[] = {
        {"default", HBUserDefaults::defaultWindowColor()},
        {"light", QColor(0xF4, 0xF4, 0xF6)},
        {"user's dark", QColor(0x1B, 0x1D, 0x22)},
        {"the reported invisible case", QColor(0x2A, 0x2F, 0x44)},
        {"mid grey", QColor(0x80, 0x80, 0x80)},
        {"saturated orange", QColor(0xF0, 0x80, 0x10)},
        {"deep purple", QColor(0x40, 0x10, 0x60)},
        {"white", Qt::white},
        {"black", Qt::black},
    };
    HBTableRowView rows;
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        rows.setWindowColor(row.shelf);
        EXPECT_GE(nv_contrastRatio(rows.selectionColor(), row.shelf), nv_markContrast)
            << qPrintable(rows.selectionColor().name());
        EXPECT_GE(nv_contrastRatio(rows.selectedTitleColor(), rows.selectionColor()), nv_textContrast);
    }
}

TEST(ShelfScrollBar, ThinAndShownOnlyWhileTheListScrollsOrIsHovered)
{
    QScrollArea area;
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(112, 300);
    auto *content = new QWidget;
    content->setFixedSize(112, 2000);
    area.setWidget(content);
    HBOverlayScrollBar bar(&area);
    // Away from the pointer: hovering the list shows the bar too.
    QCursor::setPos(0, 0);
    area.move(400, 300);
    area.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return area.verticalScrollBar()->maximum() > 0; }));
    EXPECT_TRUE(bar.canScroll());
    EXPECT_FALSE(bar.isShowing()) << "at rest, nothing over the rows";

    area.verticalScrollBar()->setValue(500);
    EXPECT_TRUE(bar.isShowing());
    EXPECT_LE(bar.width(), HBOverlayScrollBar::stripWidth);
    EXPECT_LE(bar.thumbRect().width(), HBOverlayScrollBar::wideWidth);
    EXPECT_GT(bar.thumbRect().y(), 0) << "the thumb follows the list";
    // It goes once the list has been still for a moment.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !bar.isShowing(); }));

    // In the shelf's own text colour: white on dark shelves, black on light ones.
    bar.setWindowColor(QColor(0x20, 0x20, 0x28));
    EXPECT_EQ(bar.thumbColor().rgb(), QColor(Qt::white).rgb());
    bar.setWindowColor(QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(bar.thumbColor().rgb(), QColor(Qt::black).rgb());

    // A list that fits shows no bar, whatever happens.
    content->setFixedSize(112, 100);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return area.verticalScrollBar()->maximum() == 0; }));
    area.verticalScrollBar()->setValue(0);
    EXPECT_FALSE(bar.canScroll());
    EXPECT_FALSE(bar.isShowing());
}

TEST(ShelfCorners, WithoutACompositorWindowsAreCutToTheirOutline)
{
    HBFakeCompositor compositor(true);
    HBCompositor::setSharedCompositor(&compositor);

    QWidget shelf;
    shelf.resize(112, 200);
    auto *background = new HBWindowBackgroundView(&shelf);
    background->setCornerRadius(10);
    background->setGeometry(shelf.rect());
    background->setShapesWindow(true);
    // Shown, so that resizes reach the views at once, as on the screen.
    shelf.show();
    HBPreviewPopover popover;
    const QList<QWidget *> windows{&shelf, &popover};
    for (QWidget *window : windows)
        EXPECT_TRUE(window->mask().isEmpty()) << "with a compositor the corners blend";

    compositor.setActive(false);
    for (QWidget *window : windows) {
        const QRegion mask = window->mask();
        ASSERT_FALSE(mask.isEmpty());
        // A rounded corner is cut away; the middle and the straight edge stay.
        EXPECT_TRUE(mask.contains(window->rect().center()));
        EXPECT_FALSE(mask.contains(QPoint(window->width() - 1, 0)));
        EXPECT_FALSE(mask.contains(QPoint(window->width() - 1, window->height() - 1)));
    }
    EXPECT_TRUE(shelf.mask().contains(QPoint(0, 0))) << "the shelf's screen-edge side stays square";

    // The shape follows the window's size and the side of the curved corners.
    shelf.resize(112, 400);
    EXPECT_FALSE(shelf.mask().contains(QPoint(111, 399)));
    background->setGeometry(shelf.rect());
    background->setCurvedCorners(HBWindowBackgroundView::CurveLeftHandCorners);
    EXPECT_FALSE(shelf.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(shelf.mask().contains(QPoint(111, 0)));

    // A compositor that starts later takes the cut away again.
    compositor.setActive(true);
    for (QWidget *window : windows)
        EXPECT_TRUE(window->mask().isEmpty());
    HBCompositor::setSharedCompositor(nullptr);
}
