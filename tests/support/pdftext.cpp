/*
 * Reads PDF files back for tests through the command line programs pdftotext and pdfinfo, which
 * must be found on the PATH. Each call that reads a file starts its own process, waits for it at
 * most 30 seconds and parses its standard output.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>

namespace zelvin::test {

QString pdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started; standard error is then
    // empty and the text ends after the colon.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Only blanks and tabs are squeezed, so the line breaks stay for linesWith to split at.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    text.replace(blanks, QStringLiteral(" "));
    return text;
}

int pdfPageCount(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    // Multiline mode lets ^ and $ match at each line of the output: the line "Pages:   3" gives 3.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList linesWith(const QString& text, const QString& word)
{
    QStringList found;
    for (const QString& line : text.split(u'\n')) {
        if (line.contains(word))
            found << line.trimmed();
    }
    return found;
}

QList<PdfWord> pdfWords(const QString& pdf, int page)
{
    QProcess process;
    // The same number as first and last page limits the output to that page.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // A failure gives the same empty list as a page without words.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // xMin 10, yMin 20, xMax 40, yMax 32 give a box at (10, 20), 30 wide and 12 high.
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.push_back({text, QRectF(topLeft, bottomRight)});
    }
    return words;
}

} // namespace zelvin::test
