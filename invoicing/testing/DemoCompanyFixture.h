#pragma once

#include "foundation/core/Messages.h"
#include "tools/demo/DemoData.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace qx::test {

// A demo company started as the program starts it, on 2026.06.15, with the grid layouts kept in
// the test's own folder; the windows' tests drive it as a user would.
class DemoCompanyTest : public ::testing::Test {
protected:
    void startDemo(int documents, unsigned seed)
    {
        qputenv("QX_CONFIG", QByteArray(dir.path().toUtf8() + "config"));
        DemoOptions options;
        options.documents = documents;
        options.seed = seed;
        options.year = 2026;
        QString error;
        ASSERT_TRUE(DemoData::create(dir.path(), options, &error)) << qPrintable(error);
        ctx = AppContext::forToday(QDate(2026, 6, 15), AppContext::InvoicingProgram);
        ctx.workingDirectory = dir.path();
        dm = std::make_unique<InvoicingDataModule>(ctx);
        ASSERT_TRUE(dm->start()) << qPrintable(messages.texts().join(QLatin1Char('|')));
    }

    TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    AppContext ctx;
    std::unique_ptr<InvoicingDataModule> dm;
};

} // namespace qx::test
