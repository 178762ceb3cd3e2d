#pragma once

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

} // namespace qx::cli
