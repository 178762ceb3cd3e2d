/*
 * Types notes into a memo window over the UWAGI field of the document header, accepts it and reads
 * the header file back through a second table. A read-only window on the same record is then
 * accepted with a changed text, and the stored notes must stay. Both windows work on the record
 * that session.create left current in dm.headers.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "foundation/ui/MemoWindow.h"
#include "tests/support/TestSupport.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace qx;

TEST(MemoWindow, DocumentNotesAreSavedOnClosingAndReadOnlyDocumentsKeepTheirs)
{
    test::TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink(&messages);
    AppContext ctx = AppContext::forToday(QDate(2026, 5, 20), AppContext::InvoicingProgram);
    ctx.workingDirectory = dir.path();
    InvoicingDataModule dm(ctx);
    QString error;
    ASSERT_TRUE(dm.createTree(dir.path(), dir.path(), QStringLiteral("2026"), QStringLiteral("Test"), &error));
    ASSERT_TRUE(dm.start());
    DocumentSession session(dm);
    ASSERT_TRUE(session.create(QStringLiteral("AFV")));
    {
        MemoWindow notes(dm.headers, QStringLiteral("UWAGI"), QStringLiteral("Przypisy do faktury"),
                         QStringLiteral("Linie należy oddzielać klawiszem ENTER"), false);
        EXPECT_EQ(notes.windowTitle(), QStringLiteral("Przypisy do faktury"));
        notes.show();
        notes.editor()->setFocus();
        QTest::keyClicks(notes.editor(), QStringLiteral("Dostawa do 15 czerwca"));
        QTest::keyClick(notes.editor(), Qt::Key_Return);
        QTest::keyClicks(notes.editor(), QStringLiteral("Palety zwrotne"));
        notes.accept();
    }
    // A table of its own reads the stored record, so text left only in the edit buffer of
    // dm.headers would not pass.
    Table fresh;
    ASSERT_TRUE(fresh.open(dm.headers.filePath()));
    ASSERT_TRUE(fresh.locate({QStringLiteral("RD")}, {QStringLiteral("AFV")}));
    EXPECT_EQ(fresh.string(fld::UWAGI), QStringLiteral("Dostawa do 15 czerwca\nPalety zwrotne"));
    {
        MemoWindow notes(dm.headers, QStringLiteral("UWAGI"), QStringLiteral("Przypisy do faktury"), QString(), true);
        EXPECT_TRUE(notes.editor()->isReadOnly());
        // Read-only stops a user's typing but not setPlainText, so accept() meets a changed text
        // that it must not store.
        notes.editor()->setPlainText(QStringLiteral("zmiana"));
        notes.accept();
    }
    fresh.refresh();
    EXPECT_EQ(fresh.string(fld::UWAGI), QStringLiteral("Dostawa do 15 czerwca\nPalety zwrotne"));
}
