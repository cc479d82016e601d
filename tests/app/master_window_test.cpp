// The main window's frame: ribbon layout and menus.
#include "app_fixture.h"

#include "app/ribbon_layout.h"

#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolButton>

// Ten buttons of 1000 twips fall into three groups of three, six and one, with half a button
// between groups. So with L = 120, button 3 starts at 120 + 3 × 1000 + 500 = 3620, and button 9
// starts at 120 + 9 × 1000 + 2 × 500 = 10120.
TEST(RibbonLayout, ThreeGroupsWithHalfButtonGaps) {
    const int L = 120;
    const QVector<QRect> buttons = velk::ribbonLayout(L, 60);
    // ASSERT rather than EXPECT, so that a short vector ends the test before the loop indexes past
    // its end.
    ASSERT_EQ(buttons.size(), 10);
    const int lefts[10] = {L,        L + 1000, L + 2000, L + 3500, L + 4500,
                           L + 5500, L + 6500, L + 7500, L + 8500, L + 10000};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(buttons[i], QRect(lefts[i], 60, 1000, 1000)) << "button " << i;
    // The panel height is derived from the button height alone: 1000 twips of button gives 1123
    // twips of panel.
    EXPECT_EQ(velk::ribbonPanelHeight(buttons[0].height()), 1123);
    // The four-argument form takes the button width; with width 600, button 3 is three widths plus
    // a half-width gap: 3 × 600 + 300 = 2100.
    EXPECT_EQ(velk::ribbonLayout(0, 0, 10, 600)[3].left(), 600 * 2 + 900) << "the gap follows the width";
}

// Each test gets a fresh MASTER, built only after the application fixture is set up.
class MasterWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        master = new MASTER;
    }
    MASTER* master = nullptr;
};

TEST_F(MasterWindowTest, RibbonButtonsOnThePanel) {
    QSet<QString> tips;
    for (int i = 0; i < 10; ++i) {
        QToolButton* b = master->SSRibbon1[i];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentWidget(), master->SSPanel1);
        EXPECT_FALSE(b->toolTip().isEmpty()) << "button " << i;
        tips.insert(b->toolTip());
        EXPECT_FALSE(b->icon().pixmap(32).isNull()) << "each button shows a picture of the icon theme";
        EXPECT_EQ(b->y(), master->SSRibbon1[0]->y());
        // At 15 twips to a pixel, 1000 twips is 66.67 pixels, which rounds to 67; the panel's 1123
        // twips becomes 74.87, which rounds to 75.
        EXPECT_EQ(b->size(), QSize(67, 67)); // 1000 twips
        EXPECT_FALSE(b->isChecked());
    }
    // A set drops duplicates, so fewer than ten entries means two buttons share a tooltip.
    EXPECT_EQ(tips.size(), 10) << "no two buttons share a tooltip";
    // Edge to edge within a group, half a button between groups.
    EXPECT_EQ(master->SSRibbon1[1]->x() - master->SSRibbon1[0]->x(), 67);
    // A group gap is the button width plus half of it in whole pixels: 67 + 33 = 100.
    EXPECT_EQ(master->SSRibbon1[3]->x() - master->SSRibbon1[2]->x(), 100);
    EXPECT_EQ(master->SSRibbon1[9]->x() - master->SSRibbon1[8]->x(), 100);
    EXPECT_EQ(master->SSPanel1->height(), 75); // 1123 twips
}

TEST_F(MasterWindowTest, MenusHoldTheirCommandsInOrder) {
    using Actions = QList<QAction*>;
    const MASTER& m = *master;
    EXPECT_EQ(m.menuBar()->actions(), Actions({m.dummyFile->menuAction(), m.dummySearch->menuAction(),
                                               m.dummyUpdate->menuAction(), m.dummyHelp->menuAction()}));
    EXPECT_EQ(m.dummyFile->actions(), Actions({m.mnuNewState, m.mnuBackup, m.mnuPrinter, m.mnuExit}));
    EXPECT_EQ(m.dummySearch->actions(),
              Actions({m.mnuNewSearch, m.mnuEditSearch, m.mnuPrintSearch, m.mnuExport}));
    EXPECT_EQ(m.dummyUpdate->actions(), Actions({m.mnuUpdate}));
    EXPECT_EQ(m.dummyHelp->actions(),
              Actions({m.mnuHelp, m.mnuPrintManual, m.mnuAbout, m.mnuVersion, m.mnuSQLcopy}));
    for (QMenu* menu : {m.dummyFile, m.dummySearch, m.dummyUpdate, m.dummyHelp}) {
        for (QAction* a : menu->actions()) {
            EXPECT_FALSE(a->text().isEmpty());
            EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
            EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
            // No menu command has a shortcut key.
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString() << " has no shortcut key";
        }
    }
    EXPECT_TRUE(m.mnuSQLcopy->isCheckable()) << "its check mark is the setting";
}

// Rounding each button's left from twips on its own overlapped buttons 1 and 2 (and 5 and 6) by a
// pixel; the buttons of a group must stand edge to edge on screen.
TEST_F(MasterWindowTest, RibbonButtonsStandEdgeToEdgeInPixels) {
    // Each left edge is checked against its neighbour's pixel geometry rather than against twips,
    // so a one-pixel drift between neighbours fails here.
    for (int k = 1; k < 10; ++k) {
        const QRect previous = master->SSRibbon1[k - 1]->geometry();
        // Integer arithmetic gives 67 × 3 / 2 = 100, the same gap as RibbonButtonsOnThePanel
        // expects; k is 3 or 9 only where a new group begins.
        const int advance = (k == 3 || k == 9) ? previous.width() * 3 / 2 : previous.width();
        EXPECT_EQ(master->SSRibbon1[k]->x(), previous.x() + advance) << "button " << k;
    }
}
