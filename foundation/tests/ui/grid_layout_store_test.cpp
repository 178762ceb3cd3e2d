/*
 * Checks that a table header's widths, hidden columns and column order survive a trip through
 * GridLayoutStore. Each test points QX_CONFIG at its own temporary directory, saves from one view
 * and loads into another, so a match can only come from the file. A layout under STER is the
 * user's own, and one under EKRAN answers when STER has none.
 */
#include "foundation/ui/GridLayoutStore.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace qx;

namespace {

class GridLayoutStoreTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("QX_CONFIG", dir.path().toUtf8()); }
    void TearDown() override { qunsetenv("QX_CONFIG"); }
    std::unique_ptr<QTableView> view(int columns)
    {
        auto v = std::make_unique<QTableView>();
        // The view is the model's parent because setModel does not take ownership; both go when
        // the unique_ptr does.
        auto *model = new QStandardItemModel(3, columns, v.get());
        v->setModel(model);
        return v;
    }
    test::TempDir dir;
    const QStringList fields{QStringLiteral("NRD"), QStringLiteral("DATA"), QStringLiteral("KWOTA")};
};

} // namespace

TEST_F(GridLayoutStoreTest, SavedLayoutComesBack)
{
    auto first = view(3);
    first->horizontalHeader()->resizeSection(0, 123);
    first->setColumnHidden(1, true);
    // moveSection takes visual positions, the other calls logical ones. After it the columns stand
    // as 2, 0, 1, yet the 123 pixels still belong to section 0.
    first->horizontalHeader()->moveSection(2, 0);
    GridLayoutStore::save(first->horizontalHeader(), QStringLiteral("Test.ini"), fields);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("STER/Test.ini")));

    auto second = view(3);
    EXPECT_TRUE(GridLayoutStore::load(second->horizontalHeader(), QStringLiteral("Test.ini"), fields));
    EXPECT_EQ(second->horizontalHeader()->sectionSize(0), 123);
    EXPECT_TRUE(second->isColumnHidden(1));
    EXPECT_EQ(second->horizontalHeader()->visualIndex(2), 0);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("STER/kopia.ini"))) << "the layout before loading is kept";
}

TEST_F(GridLayoutStoreTest, FallbackAndMissingColumns)
{
    // Nothing saved: the EKRAN layout serves.
    auto shipped = view(3);
    shipped->horizontalHeader()->resizeSection(2, 77);
    GridLayoutStore::save(shipped->horizontalHeader(), QStringLiteral("Ekran.ini"), fields);
    QDir().mkpath(dir.path() + QStringLiteral("EKRAN"));
    // Moving the file leaves STER without an Ekran.ini, so the width 77 can only be read from
    // EKRAN.
    QFile::rename(dir.path() + QStringLiteral("STER/Ekran.ini"), dir.path() + QStringLiteral("EKRAN/Ekran.ini"));
    auto fresh = view(3);
    EXPECT_TRUE(GridLayoutStore::load(fresh->horizontalHeader(), QStringLiteral("Ekran.ini"), fields));
    EXPECT_EQ(fresh->horizontalHeader()->sectionSize(2), 77);

    // A layout saved without a column the program now needs is not used.
    auto old = view(2);
    old->horizontalHeader()->resizeSection(0, 200);
    // The shortened list holds NRD and DATA but not KWOTA, which the load below asks for.
    GridLayoutStore::save(old->horizontalHeader(), QStringLiteral("Stary.ini"), fields.mid(0, 2));
    auto current = view(3);
    // 61 differs from the saved 200, so a refused layout that was partly applied would show here.
    current->horizontalHeader()->resizeSection(0, 61);
    EXPECT_FALSE(GridLayoutStore::load(current->horizontalHeader(), QStringLiteral("Stary.ini"), fields));
    EXPECT_EQ(current->horizontalHeader()->sectionSize(0), 61);
    EXPECT_EQ(current->horizontalHeader()->count(), 3);
    EXPECT_FALSE(GridLayoutStore::load(current->horizontalHeader(), QStringLiteral("Brak.ini"), fields));
}
