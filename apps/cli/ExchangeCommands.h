#pragma once

#include <QStringList>

// Commands of fakturnik-cli that write and read the files for the tax office and the e-invoice
// system.
namespace qx::cli {

// jpk-fa DIR --register RD --from YYYY.MM.DD --to YYYY.MM.DD [--wersja 1|4] FILE
//   the audit file of the register's invoices of the period; prints the counts and sums.
int jpkFa(const QStringList &args);
// ksef-xml DIR RD=.. ROK=.. [MC=..] NRD=.. FILE
//   the document's e-invoice (FA(3)); prints the file and its hash.
int ksefXml(const QStringList &args);
// ksef-import DIR --register RD FILE...
//   suppliers' e-invoices into a purchase register, every file checked before any is written;
//   prints one line per document made, as add does.
int ksefImport(const QStringList &args);

} // namespace qx::cli
