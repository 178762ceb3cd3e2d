#pragma once

#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/ClipboardDocument.h"
#include "invoicing/testing/TestCompany.h"
#include "qx/FieldNames.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace qx::test {

// A company of 2026 with the data the tax office's files need, and documents made through the
// clipboard document's routine (the one `add` uses).
class ExchangeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(startNewCompany(dir.path(), QDate(2026, 6, 30), ctx, dm), QString());
        Table &c = dm->company;
        ASSERT_TRUE(c.edit());
        const std::pair<const char *, QString> values[] = {
            {"NIP", QStringLiteral("525-000-10-90")}, {"NAZWA1", QStringLiteral("Księgowość & Syn \"Ząb\"")},
            {"NAZWA2", QStringLiteral("<sp. z o.o.>")}, {"RP", QStringLiteral("P")},
            {"REGON", QStringLiteral("123456785")},   {"WOJEWODZTWO", QStringLiteral("mazowieckie")},
            {"POWIAT", QStringLiteral("warszawski")}, {"GMINA", QStringLiteral("Warszawa")},
            {"ULICA", QStringLiteral("Żelazna")},     {"NUMER", QStringLiteral("12")},
            {"LOKAL", QString()},                     {"MIEJSCOWOSC", QStringLiteral("Warszawa")},
            {"KOD", QStringLiteral("00-001")},        {"POCZTA", QStringLiteral("Warszawa")},
            {"ZAPAS1", QStringLiteral("1435")},       {"KRAJ", QStringLiteral("Polska")}};
        for (const auto &[field, value] : values)
            c.setValue(QLatin1String(field), value);
        ASSERT_TRUE(c.post()) << c.lastError().toStdString();
    }

    // Makes a document from the clipboard's text ("_" is a space); returns its header's
    // bookmark-free key fields as "RD ROK MC NRD".
    void add(const QString &text)
    {
        QString error;
        const auto doc = ClipboardDocument::parse(text, &error);
        ASSERT_TRUE(doc) << error.toStdString();
        ASSERT_TRUE(doc->create(*dm, &error)) << error.toStdString();
    }

    TempDir dir;
    AppContext ctx;
    std::unique_ptr<InvoicingDataModule> dm;
};

} // namespace qx::test
