#pragma once

#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/startup/Session.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/NewDocument.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include "invoicing/testing/TestCompany.h"

namespace qx::test {

// A fresh company tree for 2026 (working date 2026.04.15) with its data module started, and
// helpers that write registers and headers the way any program would.
class NumberingFixture : public ::testing::Test {
protected:
    // Every test starts from a fresh tree.
    void SetUp() override
    {
        numbering.reset();
        dm.reset();
        dirHolder = std::make_unique<TempDir>();
        const TempDir &dir = *dirHolder;
        messages.clear();
        ASSERT_EQ(test::startNewCompany(dir.path(), QDate(2026, 4, 15), ctx, dm), QString());
        numbering = std::make_unique<DocumentNumbering>(*dm);
    }

    // A register written directly (kinds the creation window does not make, such as PW).
    void addRegister(const QString &code, bool monthly, bool transfer = true, bool eu = false)
    {
        Table rd;
        ASSERT_TRUE(rd.open(dm->registers.filePath()));
        rd.insert();
        const QVariantList values{code, QString(QStringLiteral("Rejestr ") + code), QStringLiteral("[NRD]/[ROK]"), 0,
                                  transfer, monthly, true, eu};
        const char *fields[] = {"RD", "NAZWA", "WZOR", "NR", "L1", "L2", "L3", "L4"};
        for (int i = 0; i < values.size(); ++i)
            rd.setValue(QLatin1String(fields[i]), values[i]);
        ASSERT_TRUE(rd.post()) << qPrintable(rd.lastError());
        dm->registers.refresh();
    }

    void setCounter(const QString &code, const QString &field, qint64 value)
    {
        ASSERT_TRUE(dm->registers.updateWhere(Condition().equal(QStringLiteral("RD"), code), {field}, {value}));
        dm->registers.refresh();
    }

    qint64 counter(const QString &code, const QString &field) const
    {
        return dm->registers.firstValue(field, Condition().equal(QStringLiteral("RD"), code)).value_or(QVariant(-1)).toLongLong();
    }

    // Numbered headers already in the register.
    void addDocuments(const QString &code, const QString &month, std::initializer_list<qint64> numbers)
    {
        Table h;
        ASSERT_TRUE(h.open(dm->headers.filePath()));
        for (qint64 n : numbers) {
            h.insert();
            h.setValue(fld::RD, code);
            h.setValue(fld::ROK, QStringLiteral("2026"));
            h.setValue(fld::MC, month);
            h.setValue(fld::NRD, n);
            h.setValue(fld::DATA, QStringLiteral("2026.%1.10").arg(month.isEmpty() ? QStringLiteral("04") : month));
            ASSERT_TRUE(h.post()) << qPrintable(h.lastError());
        }
    }
    void addDocumentRange(const QString &code, const QString &month, qint64 from, qint64 to)
    {
        for (qint64 n = from; n <= to; ++n)
            addDocuments(code, month, {n});
    }

    // A new document of the register dated `date`, saved unnumbered as the editor saves it.
    void saveNewDocument(const QString &code, const QString &date = QStringLiteral("2026.04.15"))
    {
        dm->selectDocuments(code, QStringLiteral("13"), false);
        ASSERT_TRUE(NewDocument::insertHeader(*dm, code));
        // Through the date's rules, as typed.
        dm->headers.setValue(fld::DATA, date);
        NewDocument::beforeSave(*dm, dm->headers);
        ASSERT_TRUE(saveTable(dm->headers)) << qPrintable(messages.texts().join(QLatin1Char('|')));
        ASSERT_EQ(dm->headers.integer(fld::NRD), 0);
    }

    // Numbers of the register's headers in the month, ascending.
    QList<qint64> numbersIn(const QString &code, const QString &month) const
    {
        QList<qint64> numbers;
        Table h;
        if (!h.open(dm->headers.filePath()))
            return numbers;
        const QString blankOrMonth = month.isNull() ? QStringLiteral("") : month; // null would match nothing
        h.setRange({code, QStringLiteral("2026"), blankOrMonth}, {code, QStringLiteral("2026"), blankOrMonth});
        for (h.first(); !h.eof(); h.next())
            numbers << h.integer(fld::NRD);
        return numbers;
    }

    bool asked(const QString &textPart) const { return messages.contains(textPart); }

    std::unique_ptr<TempDir> dirHolder;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    AppContext ctx;
    std::unique_ptr<InvoicingDataModule> dm;
    std::unique_ptr<DocumentNumbering> numbering;
};

} // namespace qx::test
