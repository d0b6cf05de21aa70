#include "pdffile.h"

#include "engineerrors.h"
#include "reportrenderer.h"

#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>

namespace zelvin::report {

namespace {

Error cannotWrite(const QString& title, const QString& file, const QString& why, const QString& engineWords)
{
    return engineError(EngineError::PrintFailed, QStringLiteral("Der Bericht „%1“ kann nicht als „%2“ gespeichert werden: %3 (%4)")
                                                     .arg(title, QDir::toNativeSeparators(file), why, engineWords));
}

} // namespace

bool writePdf(const PrintedPages& pages, const QString& title, const QString& file, const PageProgress& progress)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        throw cannotWrite(title, file, QStringLiteral("In diesem Ordner kann keine Datei angelegt werden."),
                          out.errorString());
    }
    bool complete = false;
    {
        QPdfWriter writer(&out);
        writer.setTitle(title);
        useA4(writer);
        // A file that can take no more stops the writing at once.
        const int printed = pages.print(writer, [&](int page, int count) {
            return out.error() == QFileDevice::NoError && (!progress || progress(page, count));
        });
        // Asked after printing: pages laid out as they are reached are all known only then.
        complete = pages.pagesKnown() && printed == pages.pageCount();
    }
    const auto failed = [&] {
        return cannotWrite(title, file,
                           QStringLiteral("Die Datei konnte nicht vollständig geschrieben werden; vielleicht ist der "
                                          "Datenträger voll."),
                           out.errorString());
    };
    if (out.error() != QFileDevice::NoError) {
        const Error failure = failed();
        out.cancelWriting();
        throw failure;
    }
    if (!complete) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        throw failed();
    return true;
}

} // namespace zelvin::report
