#pragma once

#include "core/money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace zelvin {

// What the user put into the search dialog: the tick and the texts of its lists and fields.
struct SearchEntry {
    bool onlyUnchecked = false;
    QString account;  // empty: no account chosen
    QString category; // empty: no category chosen
    QString fromDate;
    QString toDate;
    QString fromAmount;
    QString toAmount;
    QString text; // words to find in the remark; blank: no condition
};

// The field that gets the focus after a refusal.
enum class SearchField { FromAmount, ToAmount, FromDate, ToDate };

struct SearchRefusal {
    QString message;
    SearchField focus;
};

// The six checks of a search, in this order: lower amount, upper amount (each empty or a number),
// upper amount not below the lower one (both compared exactly as typed), upper date not before the lower one (only when both are valid
// dates), lower date, upper date (each empty or a valid date). The first failure; nothing when the
// search may run.
std::optional<SearchRefusal> checkSearchEntry(const SearchEntry& entry);

// The criteria of a search; an empty one adds no condition.
struct SearchCriteria {
    bool onlyUnchecked = false;
    QString account;
    QString category;
    std::optional<QDate> from; // inclusive
    std::optional<QDate> to;   // inclusive
    // Whole-cent bounds on the signed amount, inclusive. A typed bound with more than two decimals is
    // rounded inward (lower bound up, upper bound down), so "Betrag >= bound" means the same as the
    // comparison with the typed number.
    std::optional<Cents> minAmount;
    std::optional<Cents> maxAmount;
    QString text; // words that the remark holds (remarkTextCondition())
};

// The criteria of an entry that passed checkSearchEntry (a text that is no date or number gives no
// condition).
SearchCriteria searchCriteria(const SearchEntry& entry);

} // namespace zelvin
