#pragma once

#include <QString>

namespace qx {

// The program's own directory: settings tables, the company record and BAZA/USER.DB.
// QX_HOME names it; otherwise the suite's per-user data directory (~/.local/share/QX).
class WorkingDirectory {
public:
    static QString resolve();
};

} // namespace qx
