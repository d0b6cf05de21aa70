#pragma once

#include <QList>
#include <QString>

namespace zelvin::test {

struct HostileText {
    const char* name; // row name in a test table
    QString text;
};

// Texts a user may type or paste that trip up careless code: SQL and LIKE syntax, escapes, control
// and direction characters, characters outside the Basic Multilingual Plane, combining marks.
inline QList<HostileText> hostileTexts()
{
    return {
        {"single quote", QStringLiteral("Peter's Konto")},
        {"double quotes", QStringLiteral("\"Sparbuch\" ''")},
        {"sql injection", QStringLiteral("'); DROP TABLE Buchung;--")},
        {"backslashes", QStringLiteral("C:\\neu\\%s\\0")},
        {"percent and underscore", QStringLiteral("100% _ %")},
        {"control characters", QStringLiteral("a\tb\x01" "c\x7f")},
        {"right-to-left mark", QStringLiteral("\u200Fשלום\u200E 12")},
        {"emoji", QStringLiteral("Urlaub 🏖️ 👨‍👩‍👧 👍🏽")},
        {"combining marks", QStringLiteral("Mu\u0308nchen Cafe\u0301")},
        {"umlauts", QStringLiteral("Überweisung Ärger Öl ß")},
        {"blanks only", QStringLiteral("   ")},
        {"html", QStringLiteral("<b>fett</b> &amp;")},
    };
}

} // namespace zelvin::test
