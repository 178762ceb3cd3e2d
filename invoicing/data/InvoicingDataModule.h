#pragma once

#include "foundation/startup/DataModule.h"
#include "invoicing/data/CalculationSwitches.h"

namespace qx {

// The invoicing program's data module: every FIN table of the working year, the filtered views
// the windows read, the calculated fields, and the year tables of a new tree.
class InvoicingDataModule : public DataModule {
public:
    explicit InvoicingDataModule(AppContext &context);
    ~InvoicingDataModule() override;

    QList<YearTable> yearTables() const override;
    bool createTree(const QString &workingDirectory, const QString &companyDirectory,
                    const QString &year, const QString &companyName, QString *error) override;

    // Base path of a FIN table of another year ("table T of year Y").
    QString finPathOfYear(const QString &table, const QString &year) const;
    // Opens a FIN table of another year quietly into the given cursor.
    bool openOfYear(Table &table, const QString &name, const QString &year);

    // Orders of the document index view (the grid's columns 0 to 4).
    enum class DocumentOrder { Number, Date, Nip, Counterparty, Amount };
    // The document index view: one register of the working year, one month ("13" = all) and,
    // with unsettledOnly, only documents not fully paid, in the given order.
    void selectDocuments(const QString &registerCode, const QString &month, bool unsettledOnly,
                         DocumentOrder order = DocumentOrder::Number);
    DocumentOrder documentOrder() const { return documentOrder_; }
    // The index of the header view that gives an order.
    static QString indexOfOrder(DocumentOrder order);
    QString selectedRegister() const { return selectedRegister_; }
    QString selectedMonth() const { return selectedMonth_; }
    bool unsettledOnly() const { return unsettledOnly_; }
    // The registers list hides J, K, L and M registers unless all are asked for.
    void showAllRegisters(bool all);
    // Register headers view: every header of one register in the working year.
    void selectRegisterHeaders(const QString &registerCode);

    CalculationSwitches switches;

    Table contractors{QStringLiteral("KONTRAHI")};
    Table contractorNotes{QStringLiteral("KONTRAHO")};
    Table registers{QStringLiteral("RD")};
    Table headers{QStringLiteral("NAGFAKS")};
    Table registerHeaders{QStringLiteral("NAGFAKS")};
    Table lines{QStringLiteral("POZFAKS")};
    Table payments{QStringLiteral("POZFAKS")};
    Table registerLines{QStringLiteral("POZFAKS")};
    Table materials{QStringLiteral("INDMAT")};
    Table warehouseCard{QStringLiteral("INDMAT")};
    Table receipts{QStringLiteral("POZFAKS")};
    Table issues{QStringLiteral("POZFAKS")};
    Table billOfMaterials{QStringLiteral("SPEC")};
    Table paymentMethods{QStringLiteral("SZAPLAT")};
    Table deliveryMethods{QStringLiteral("SDOST")};
    Table salesMarks{QStringLiteral("SPRZE")};
    Table vatRates{QStringLiteral("SVAT")};
    Table purchaseMarks{QStringLiteral("ZAKUP")};
    Table currencies{QStringLiteral("WALUTA")};
    Table exchangeRates{QStringLiteral("KURSY")};
    Table interestRates{QStringLiteral("ODSETKI")};
    Table issuers{QStringLiteral("WYST")};
    // The material index read by the editor's rules (goods typed into a line, the purchase
    // value from the warehouse card), apart from the cursors the windows move.
    Table materialLookup{QStringLiteral("INDMAT")};

    // The header's value in its currency is computed only while the editor shows the document.
    void setCurrencyValueShown(bool shown) { currencyValueShown_ = shown; }

    // The highest numeric rate of the VAT-rate dictionary, times 10000.
    static qint64 highestVatRate(Table &vatRates);
    // The highest rate as a rate code, written as the VAT dictionary writes its codes (" 8",
    // "23"); empty when the dictionary has no numeric rate.
    QString highestRateCode();

protected:
    void openYearTables() override;

private:
    void setUpViews();
    void setUpCalculatedFields();
    bool materialMovementAccepted(const RecordView &line, bool receipts);

    Table headerLookup_{QStringLiteral("NAGFAKS")};
    Table linesLookup_{QStringLiteral("POZFAKS")};
    Table registerLookup_{QStringLiteral("RD")};
    QString selectedRegister_;
    QString selectedMonth_ = QStringLiteral("13");
    bool unsettledOnly_ = false;
    DocumentOrder documentOrder_ = DocumentOrder::Number;
    bool allRegisters_ = false;
    bool currencyValueShown_ = false;
};

} // namespace qx
