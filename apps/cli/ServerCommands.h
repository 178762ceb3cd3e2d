#pragma once

#include <QStringList>

// Commands of fakturnik-cli that move a company between its files and a database server.
namespace qx::cli {

// migrate DIR --to-server postgresql://... | --to-files
//   copies every table, checks each copy (records and checksum) and prints one line per table;
//   the source is left as it was.
int migrate(const QStringList &args);

// The server named by init's --server option, checked; nothing (and a message) when wrong.
bool serverOption(const QStringList &args, QString *url);

} // namespace qx::cli
