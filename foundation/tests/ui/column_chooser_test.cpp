/*
 * Checks a column chooser against a real table header: what it lists, what ticking does to the
 * view, and when it refuses. The fixture builds a three-column view with one column hidden and two
 * swapped, so list rows and logical column numbers differ. The tests tick items first and then
 * call apply(), whose result tells success from refusal. The first test also carries the header's
 * state through a layout file into a second view.
 */
#include "foundation/ui/ColumnChooser.h"
#include "foundation/core/Messages.h"
#include "foundation/ui/GridLayoutStore.h"
#include "tests/support/TestSupport.h"

#include <QHeaderView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace qx;

namespace {

class ColumnChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a test body runs and removed in TearDown, so later tests in the same process
        // do not inherit this test's path.
        qputenv("QX_CONFIG", dir.path().toUtf8());
        auto *model = new QStandardItemModel(2, 3, &view);
        model->setHorizontalHeaderLabels({QStringLiteral("NR"), QStringLiteral("DATA"), QStringLiteral("DOSTAWA")});
        view.setModel(model);
        view.setColumnHidden(2, true);
        // Moving a section changes the visual order and leaves logical indexes alone: NR stays
        // column 0 and DATA stays column 1.
        view.horizontalHeader()->moveSection(1, 0); // shown: DATA, NR, (DOSTAWA)
    }
    void TearDown() override { qunsetenv("QX_CONFIG"); }
    test::TempDir dir;
    QTableView view;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    const QStringList fields{QStringLiteral("NRD"), QStringLiteral("DATA"), QStringLiteral("ZNAZ1")};
};

} // namespace

TEST_F(ColumnChooserTest, ListsTheColumnsAsShownAndShowsTheTickedOnes)
{
    ColumnChooser chooser(view.horizontalHeader());
    QListWidget *list = chooser.list();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("DATA"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("NR"));
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked) << "a hidden column";

    list->item(2)->setCheckState(Qt::Checked);
    // List row 0 is DATA, which is logical column 1, so the check below looks at column 1.
    list->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(chooser.apply());
    EXPECT_FALSE(view.isColumnHidden(2));
    EXPECT_TRUE(view.isColumnHidden(1));

    // The choice is kept by the grid's layout file with the other settings.
    GridLayoutStore::save(view.horizontalHeader(), QStringLiteral("Wybor.ini"), fields);
    // A fresh view hides nothing, so a hidden column 1 after loading must come from the file.
    QTableView again;
    auto *model = new QStandardItemModel(2, 3, &again);
    again.setModel(model);
    ASSERT_TRUE(GridLayoutStore::load(again.horizontalHeader(), QStringLiteral("Wybor.ini"), fields));
    EXPECT_TRUE(again.isColumnHidden(1));
    EXPECT_FALSE(again.isColumnHidden(2));
}

TEST_F(ColumnChooserTest, OneColumnAtLeastStays)
{
    ColumnChooser chooser(view.horizontalHeader());
    for (int i = 0; i < chooser.list()->count(); ++i)
        chooser.list()->item(i)->setCheckState(Qt::Unchecked);
    // Column 2 was hidden already; refusing must also leave columns 0 and 1 shown, not hide them
    // part way.
    EXPECT_FALSE(chooser.apply());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Co najmniej jedna kolumna musi być widoczna.")});
    EXPECT_FALSE(view.isColumnHidden(0));
    EXPECT_FALSE(view.isColumnHidden(1));
    EXPECT_TRUE(view.isColumnHidden(2)) << "nothing changed";
}
