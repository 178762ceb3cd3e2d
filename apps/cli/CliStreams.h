#pragma once

#include <QStringList>
#include <QTextStream>

namespace qx::cli {

// The tool's standard output and error, each one stream for every command.
inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Takes "--name value" out of the arguments; false (and the reason said) when the value is
// missing.
inline bool takeOption(QStringList &args, const QString &name, QString *value)
{
    const int at = args.indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= args.size()) {
        err() << "Brak wartości opcji " << name << Qt::endl;
        return false;
    }
    *value = args[at + 1];
    args.remove(at, 2);
    return true;
}

} // namespace qx::cli
