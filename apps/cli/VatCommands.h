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

} // namespace qx::cli
