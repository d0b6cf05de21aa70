#pragma once

#include <QString>

#include <optional>

class QIODevice;

namespace zelvin {

// A byte of an XML file that its encoding does not allow, and where it stands.
struct EncodingFault {
    int line = 0;   // from 1
    int column = 0; // the character in its line, from 1
    QString text;   // what is wrong, in German
};

// Looks through an XML file in UTF-8 (the encoding it declares, or none) for the first byte that is
// no UTF-8, from the device's present position on; nothing for a file without one or in another
// encoding. Reads the device in pieces, never whole.
std::optional<EncodingFault> findEncodingFault(QIODevice& device);

} // namespace zelvin
