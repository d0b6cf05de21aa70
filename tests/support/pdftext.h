#pragma once

#include <QString>
#include <QStringList>

namespace zelvin::test {

// The text of a PDF file as pdftotext lays it out, with runs of blanks squeezed to one; a text
// beginning "pdftotext failed" when it cannot be read.
QString pdfText(const QString& pdf);

// The number of pages of a PDF file as pdfinfo reads it; -1 when it is no readable PDF file.
int pdfPageCount(const QString& pdf);

// The lines of the text that contain the word, without the blanks around them.
QStringList linesWith(const QString& text, const QString& word);

} // namespace zelvin::test
