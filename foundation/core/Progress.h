#pragma once

#include <QString>

namespace qx {

// Long work reports through this, so headless code (the command-line tool, tests) can run the
// same routines as the programs, which hand in their progress window.
class Progress {
public:
    virtual ~Progress() = default;
    // Shows the title with the bar at 0 of the maximum.
    virtual void start(const QString &title, int maximum) = 0;
    // Advances the bar by one.
    virtual void step() = 0;
    // Puts the bar back to 0 and hides it.
    virtual void stop() = 0;
};

// For callers that have nobody to report to.
class NullProgress : public Progress {
public:
    void start(const QString &, int) override {}
    void step() override {}
    void stop() override {}
};

} // namespace qx
