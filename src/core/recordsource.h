#pragma once

#include <QString>
#include <QVariantList>

namespace zelvin {

// A query with its bound values: what a data control runs and re-runs on refresh.
struct RecordSource {
    QString sql;
    QVariantList values;

    bool isEmpty() const { return sql.isEmpty(); }
};

} // namespace zelvin
