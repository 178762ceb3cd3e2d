#pragma once

namespace qx {

// The two switches that suspend automatic work while many fields are filled at once:
// calculation off (field-change rules and calculated fields do nothing) and bulk (header totals
// are not recomputed). Set only through the guards, so every way out clears them.
struct CalculationSwitches {
    int calculationOff = 0;
    int bulk = 0;
    bool isCalculationOff() const { return calculationOff > 0; }
    bool isBulk() const { return bulk > 0; }
};

class CalculationOffGuard {
public:
    explicit CalculationOffGuard(CalculationSwitches &s) : s_(s) { ++s_.calculationOff; }
    ~CalculationOffGuard() { --s_.calculationOff; }
    CalculationOffGuard(const CalculationOffGuard &) = delete;
    CalculationOffGuard &operator=(const CalculationOffGuard &) = delete;

private:
    CalculationSwitches &s_;
};

class BulkGuard {
public:
    explicit BulkGuard(CalculationSwitches &s) : s_(s) { ++s_.bulk; }
    ~BulkGuard() { --s_.bulk; }
    BulkGuard(const BulkGuard &) = delete;
    BulkGuard &operator=(const BulkGuard &) = delete;

private:
    CalculationSwitches &s_;
};

} // namespace qx
