#pragma once

#include <QList>
#include <QRectF>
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

// The words of one page (from 1) with their boxes in points from the page's top left corner, as
// pdftotext -bbox reads them; empty when the page cannot be read.
struct PdfWord {
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString& pdf, int page);

} // namespace zelvin::test
