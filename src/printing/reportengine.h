#pragma once

#include <QString>

#include <array>

namespace zelvin {

enum class ReportDestination { Printer, Preview };

// The settings of the report engine instance rptDrucken as the report jobs and the selection dialog
// use them; run() prints the report file with the current settings to the current destination and
// throws zelvin::Error when the engine refuses (layout missing or damaged, formula refused, printer
// trouble). Each setting applies to every later run until it is changed.
class ReportEngine {
public:
    virtual ~ReportEngine() = default;

    void setReportFile(const QString& path) { m_reportFile = path; }
    const QString& reportFile() const { return m_reportFile; }

    void setSelectionFormula(const QString& formula) { m_selectionFormula = formula; }
    const QString& selectionFormula() const { return m_selectionFormula; }

    // Formula fields 0, 1 and 2: Name = "value", or empty for no override.
    void setFormula(int index, const QString& setting) { m_formulas.at(size_t(index)) = setting; }
    const QString& formula(int index) const { return m_formulas.at(size_t(index)); }
    const std::array<QString, 3>& formulas() const { return m_formulas; }

    // One more line under the layout's heading, or empty for none: what the reader must know about
    // the figures (a period that reaches into the frozen period).
    void setHeadingNote(const QString& note) { m_headingNote = note; }
    const QString& headingNote() const { return m_headingNote; }

    void setDestination(ReportDestination destination) { m_destination = destination; }
    ReportDestination destination() const { return m_destination; }

    virtual void run() = 0;

private:
    QString m_reportFile;
    QString m_selectionFormula;
    std::array<QString, 3> m_formulas;
    QString m_headingNote;
    ReportDestination m_destination = ReportDestination::Printer;
};

} // namespace zelvin
