#pragma once

#include <QStringList>

// Commands of fakturnik-cli that talk to the e-invoice service (KSeF).
namespace qx::cli {

// ksef-settings DIR [--environment test|demo|produkcja] [--token-stdin]
//   the company's environment and its KSeF token (read from the standard input, kept in the
//   user's configuration folder, readable by the owner only); prints the settings, never the
//   token.
int ksefSettings(const QStringList &args);
// ksef-send DIR RD=.. ROK=.. [MC=..] NRD=.. [...]
//   sends the documents in one session; prints per document its KSeF number and date, or the
//   service's refusal; exit code 1 when one was not accepted.
int ksefSend(const QStringList &args);
// ksef-receive DIR --from YYYY.MM.DD --to YYYY.MM.DD --register RD
//   the purchase invoices the company received in the period, each KSeF number once.
int ksefReceive(const QStringList &args);

} // namespace qx::cli
