#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/settings/ParameterStore.h"
#include "foundation/startup/FoundationTables.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qx;

class ParameterStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file(QStringLiteral("PARAMETRY.DB"));
        ASSERT_TRUE(Table::create(path, FoundationTables::parameters()));
        ASSERT_TRUE(table.open(path));
    }
    test::TempDir dir;
    QString path;
    Table table;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
};

TEST_F(ParameterStoreTest, MissingParameterIsCreatedWithItsDefault)
{
    ParameterStore store(table);
    EXPECT_EQ(store.read(163), QStringLiteral("200-01-;200-03-;721;226;"));
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.string(fld::PAR_NAZWA), QStringLiteral("Parametry eksportu Symfonia"));
    EXPECT_EQ(store.read(163), QStringLiteral("200-01-;200-03-;721;226;"));
    EXPECT_EQ(table.recordCount(), 1);
}

TEST_F(ParameterStoreTest, WritingTwiceKeepsOneRecordWithTheLastValue)
{
    ParameterStore store(table);
    EXPECT_EQ(store.read(163, QStringLiteral("201-;202-;700;220;")), QStringLiteral("201-;202-;700;220;"));
    EXPECT_EQ(store.read(163, QStringLiteral("ostatnia")), QStringLiteral("ostatnia"));
    EXPECT_EQ(table.recordCount(), 1);
    Table fresh;
    ASSERT_TRUE(fresh.open(path));
    EXPECT_EQ(ParameterStore(fresh).read(163), QStringLiteral("ostatnia"));
}

TEST_F(ParameterStoreTest, TwoReadersOfAMissingParameterMakeOneRow)
{
    // Both cursors were positioned before either created the record.
    Table second;
    ASSERT_TRUE(second.open(path));
    ParameterStore a(table);
    ParameterStore b(second);
    EXPECT_EQ(a.read(163), QStringLiteral("200-01-;200-03-;721;226;"));
    EXPECT_EQ(b.read(163, QStringLiteral("z drugiego")), QStringLiteral("z drugiego"));
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ParameterStoreTest, NumbersOutsideTheTableHaveNoDefault)
{
    ParameterStore store(table);
    for (int n : {-1, 248, 1000})
        EXPECT_EQ(store.read(n), QString()) << n;
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(store.read(0), QString());
    EXPECT_EQ(store.read(247), QString());
    EXPECT_EQ(table.recordCount(), 2);
}
