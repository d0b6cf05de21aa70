#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace zelvin::test {

// The rows of a CSV file as a real CSV reader sees them: Python's csv module (python3), with the
// file read as UTF-8 after its byte order mark, ";" between the fields, fields in double quotes with
// inner quotes doubled, strict about quoting. error says why the file could not be read.
struct CsvRead {
    QList<QStringList> rows;
    QString error;
};

inline CsvRead readCsvWithPython(const QString& path)
{
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    rows = list(csv.reader(f, delimiter=';', quotechar='\"', doublequote=True, strict=True))\n"
        "print(json.dumps(rows))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(60000))
        return {{}, QStringLiteral("python3 did not run: ") + python.errorString()};
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return {{}, QString::fromUtf8(python.readAllStandardError())};
    CsvRead read;
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue& row : rows) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        read.rows << fields;
    }
    return read;
}

} // namespace zelvin::test
