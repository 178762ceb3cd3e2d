#pragma once

#include <QString>

namespace qx {

// The user's configuration folder of the programs ("~/.config/QX" unless QX_CONFIG names
// another), ending with "/": column layouts, the e-invoice service's settings and token.
QString userConfigFolder();

} // namespace qx
