#pragma once

#include "vatregister/data/VatPeriod.h"

#include "foundation/startup/DataModule.h"

#include <optional>

namespace qx {

// The VAT program's data module: the contractor catalog and registers of the year's FIN
// directory, the register entries, the summary and declaration tables, the VAT-UE lines and the
// invoicing program's settings. The register view lists one register and one period; the
// working view sees every entry. The field rules of an entry run on the register view.
class VatDataModule : public DataModule {
public:
    explicit VatDataModule(AppContext &context);
    ~VatDataModule() override;

    QList<YearTable> yearTables() const override;

    // The program's title, in its windows' captions and on its printouts.
    static QString programTitle() { return QStringLiteral("RIDUREDIR OVI 2019 (18)"); }

    // The period rules of the working year and the settings' B1.
    VatPeriod period() const;
    bool quarterly() const;

    // The register view: one register and a month ("01".."12", "13" for all). Months are taken
    // as the window gives them (by quarters: the quarter's first month).
    void selectRegister(const QString &registerCode);
    void selectMonth(const QString &month);
    QString selectedRegister() const { return selectedRegister_; }
    QString selectedMonth() const { return selectedMonth_; }
    // The current register's L4 (intra-community documents).
    bool registerIntraCommunity(const QString &registerCode);
    // The codes and names of the registers the program lists, sorted by code.
    QList<QPair<QString, QString>> listedRegisters();

    // The 10-second refresh: every table not being edited reads its records again.
    void refreshIdle();

    // Base path of a table of the year directory ("VAT/VAT").
    QString yearPath(const QString &relative) const { return context().yearDirectory() + relative; }

    Table contractors{QStringLiteral("KONTRAHI")};
    Table contractorNotes{QStringLiteral("KONTRAHO")};
    Table registers{QStringLiteral("RD")};
    Table registersSpare{QStringLiteral("RD")};
    Table entries{QStringLiteral("VAT")};        // the register view
    Table workingEntries{QStringLiteral("VAT")}; // every entry of the year
    Table summary{QStringLiteral("SUMA")};
    Table declarations{QStringLiteral("DVAT7")};
    Table euLines{QStringLiteral("VATUE")};
    Table auditDeclarations{QStringLiteral("DJPKV7")};
    Table invoicingSettings{QStringLiteral("fakturnik")};

protected:
    void openYearTables() override;

private:
    // A layout whose positions moved: a table with the field `mark` is carried over by copies.
    struct Moved {
        QString mark;
        QList<FieldCopy> copies;
    };
    bool openVatTable(Table &table, const QString &relative, const TableDef &def, const QString &description,
                      const std::optional<Moved> &moved = std::nullopt);
    void installEntryRules();
    void applySelection();
    void checkSettlementMethod();

    QString selectedRegister_;
    QString selectedMonth_ = QStringLiteral("13");
};

} // namespace qx
