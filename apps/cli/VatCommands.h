#pragma once

#include <QStringList>

// Commands of fakturnik-cli that do the VAT program's monthly work.
namespace qx::cli {

// vat-import DIR --okres YYYY.MM [--numeracja-roczna]
//   the period's invoicing documents into the VAT registers, then the entries numbered by date
//   (each month from 1, or through the year); prints the entries made, updated and removed.
int vatImport(const QStringList &args);
// vat-post DIR --okres YYYY.MM [--unpost]
//   posts the month (the summary computed first), or takes the posting back.
int vatPost(const QStringList &args);
// vat7 DIR --okres YYYY.MM [--xml FILE]
//   "Sumuj" of the VAT-7 for the month (with quarterly settlement: for the month's quarter):
//   the summary computed, the declaration record made or brought up to date; prints every
//   position P10 .. P76 as "name<TAB>value" and writes the electronic declaration when asked.
int vat7(const QStringList &args);
// jpk-vat DIR --okres YYYY.MM FILE
//   the audit file JPK_VAT (3) of the month from every register; refused, with every row that
//   lacks data listed, until it is complete.
int jpkVat(const QStringList &args);
// jpk-v7 DIR --okres YYYY.MM [--kwartalnie] [--korekta] FILE
//   the audit file with the declaration of the month: JPK_V7M (3), or JPK_V7K (3) with quarterly
//   settlement (the option or the program's setting), its declaration part in the quarter's
//   last month; --korekta writes it as a correction. Prints the rows, the control sums and the
//   declaration's results; refused, with every fault listed, until the data are complete.
int jpkV7(const QStringList &args);
// vat-ue DIR --okres YYYY.MM [--zastap]
//   "Sumuj" of the VAT-UE for the month's period (the month with monthly VAT-UE, otherwise its
//   quarter); prints each line as "part<TAB>country<TAB>number<TAB>amount<TAB>triangular" by
//   part; entries left out and lines kept without a register total are listed on stderr.
//   The option --zastap removes the lines no register total covers, typed by hand.
int vatUe(const QStringList &args);
// vat-report DIR --register RD --okres YYYY.MM --pdf FILE
// vat-report DIR --zestawienie --okres YYYY.MM --pdf FILE
//   the register printout of the register's month (its quarter's months with quarterly
//   settlement before 2018) in the register's layout, or the summary printout of the year, as a
//   PDF file; prints the entries and the pages written.
int vatReport(const QStringList &args);

} // namespace qx::cli
