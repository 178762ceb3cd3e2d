#pragma once

#include "foundation/core/AppContext.h"

namespace qx {

class DataModule;

// The first start of a program on an empty working directory (and no company directory on
// the command line): it offers to create a new company data tree there.
class FirstStart {
public:
    enum class Outcome { NotNeeded, Created, Declined, Failed };

    // Asks whether to create the tree and creates it. After Declined or Failed the program
    // ends without starting: one message has said why, and nothing further is tried.
    static Outcome offerNewTree(DataModule &dataModule, const AppContext &context);
};

} // namespace qx
