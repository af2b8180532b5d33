// SPDX-License-Identifier: GPL-3.0-or-later
// Contrast maths: the WCAG ratio, the selection fill and the quieter text for hints.
#include "NVContrast.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

TEST(Contrast, RatioMatchesKnownPairs)
{
    EXPECT_NEAR(nv_contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(nv_contrastRatio(Qt::white, Qt::black), 21.0, 1e-9) << "either order";
    EXPECT_NEAR(nv_contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    // The hint text that was hard to read: disabled grey on the window's grey.
    EXPECT_LT(nv_contrastRatio(QColor(0xBE, 0xBE, 0xBE), QColor(0xEF, 0xEF, 0xEF)), 1.7);
    // Alpha is not looked at.
    EXPECT_NEAR(nv_contrastRatio(QColor(0, 0, 0, 10), Qt::white), 21.0, 1e-9);
}

TEST(Contrast, SelectionStandsOutFromEveryBackgroundAndKeepsItsTextReadable)
{
    const struct
    {
        const char *name;
        QColor background;
    } table[] = {
        {"black", Qt::black},
        {"white", Qt::white},
        {"the old default's selection case", QColor(0x2A, 0x2F, 0x44)},
        {"mid grey", QColor(0x77, 0x77, 0x77)},
        {"dark grey", QColor(0x55, 0x55, 0x55)},
        {"pure red", QColor(0xFF, 0x00, 0x00)},
        {"yellow", QColor(0xFF, 0xFF, 0x00)},
        {"navy", QColor(0x00, 0x00, 0x80)},
        {"light window grey", QColor(0xEF, 0xEF, 0xEF)},
        {"steel blue", QColor(0x3D, 0x6F, 0xB6)},
        {"translucent green", QColor(0x20, 0x80, 0x40, 120)},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        for (const QColor &preferred : {QColor(Qt::white), QColor(Qt::black)}) {
            const QColor fill = nv_selectionColor(row.background, preferred);
            EXPECT_GE(nv_contrastRatio(fill, row.background), nv_markContrast) << qPrintable(fill.name());
            // As little as needed: a fill far past the mark would read as a different colour.
            EXPECT_LT(nv_contrastRatio(fill, row.background), 4.0) << qPrintable(fill.name());
            EXPECT_GE(nv_contrastRatio(nv_readableTextColor(fill), fill), nv_textContrast);
        }
    }
    // Towards the preferred end when that reaches the mark.
    EXPECT_GT(nv_relativeLuminance(nv_selectionColor(Qt::black, Qt::white)), 0.0);
    EXPECT_LT(nv_relativeLuminance(nv_selectionColor(Qt::white, Qt::black)), 1.0);
    const QColor lightGrey(0xA0, 0xA0, 0xA0);
    ASSERT_LT(nv_contrastRatio(lightGrey, Qt::white), nv_markContrast);
    EXPECT_LT(nv_relativeLuminance(nv_selectionColor(lightGrey, Qt::white)), nv_relativeLuminance(lightGrey))
        << "white itself stands out too little from this grey: the fill goes darker";
}

TEST(Contrast, SecondaryTextIsQuieterButReadable)
{
    const struct
    {
        const char *name;
        QColor text;
        QColor background;
    } table[] = {
        {"light window", Qt::black, QColor(0xEF, 0xEF, 0xEF)},
        {"preferences window", QColor(0x20, 0x20, 0x20), QColor(0xF2, 0xF2, 0xF2)},
        {"dark window", Qt::white, QColor(0x35, 0x35, 0x35)},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        const QColor quiet = nv_secondaryTextColor(row.text, row.background);
        EXPECT_GE(nv_contrastRatio(quiet, row.background), nv_textContrast) << qPrintable(quiet.name());
        EXPECT_LT(nv_contrastRatio(quiet, row.background), nv_contrastRatio(row.text, row.background));
    }
    // Text that is already too faint is left as it is, never made fainter.
    const QColor faint(0xBE, 0xBE, 0xBE);
    EXPECT_EQ(nv_secondaryTextColor(faint, QColor(0xEF, 0xEF, 0xEF)), faint);

    QLabel label;
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
    label.setPalette(palette);
    nv_makeSecondaryText(&label);
    const QColor shown = label.palette().color(QPalette::Active, QPalette::WindowText);
    EXPECT_GE(nv_contrastRatio(shown, QColor(0xF2, 0xF2, 0xF2)), nv_textContrast);
    EXPECT_NE(shown, QColor(Qt::black));
}
