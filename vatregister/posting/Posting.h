#pragma once

namespace qx {

class VatDataModule;

// "Księgowanie" and "Odksięgowanie" of a month, in order: a month is posted only after the one
// before it, unposted only before the one after it. Posting computes the summary table first.
// Refusals are said through the message function; each returns whether the mark changed.
class Posting {
public:
    explicit Posting(VatDataModule &dm) : dm_(dm) {}
    bool post(int month);
    bool unpost(int month);

private:
    VatDataModule &dm_;
};

} // namespace qx
