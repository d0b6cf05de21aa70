#pragma once

#include "core/formattedquerymodel.h"

namespace zelvin::test {

// What only tests change in a grid model: stretches of the count this many days (or numbers) long,
// from the next run on, instead of stretches sized by time.
struct GridTesting {
    static void setStretchLength(FormattedQueryModel& model, qint64 length) { model.m_stretchLength = length; }
};

} // namespace zelvin::test
