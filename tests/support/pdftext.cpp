/*
 * Reads PDF files for tests by running pdftotext and pdfinfo as child processes, so both programs
 * must be found on the PATH, and picks lines out of the text.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>

namespace zelvin::test {

QString pdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A program that cannot be started also makes waitForFinished() return false, so a missing
    // pdftotext ends here too, with nothing after the colon.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    QString text = QString::fromUtf8(process.readAllStandardOutput());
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
    // The multiline option lets ^ and $ match at each line, since the page count stands among
    // other lines: "Pages:   3" gives 3.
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

} // namespace zelvin::test
