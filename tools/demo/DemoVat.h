#pragma once

#include "tools/demo/DemoData.h"

namespace qx {

// The VAT registers of a demo company: each month up to today imported from its documents, a
// purchase register of the VAT program's own with entries typed by hand, and the months before
// the current one posted, as a bookkeeper would have left them.
class DemoVat {
public:
    static bool fill(const QString &workingDirectory, const DemoOptions &options, DemoSummary &summary, QString *error);
};

} // namespace qx
