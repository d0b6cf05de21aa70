// bench_rules: the Zuordnungsregeln proposing for a bank statement, without a ledger.
//
//   bench_rules [Google Benchmark flags]
//
// 1000 rules (texts such as "Stadtwerke 0417", a third of them on one account, a third with an amount
// range) against a statement of 10,000 lines, half of which some rule matches (often a late one) and
// half none (every place of their texts tried): the matcher built from the rules and the first
// matching rule found for every line, as "Kontoauszug abgleichen" does after reading a file.

#include "rules/rulematcher.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace zelvin;

namespace {

QList<Rule> thousandRules()
{
    QList<Rule> rules;
    for (int i = 0; i < 1000; ++i) {
        Rule rule;
        rule.id = i + 1;
        rule.position = i + 1;
        rule.text = QStringLiteral("Stadtwerke %1").arg(i, 4, 10, QLatin1Char('0'));
        if (i % 3 == 1)
            rule.account = 2;
        if (i % 3 == 2) {
            rule.minAmount = -100000;
            rule.maxAmount = 0;
        }
        rule.category = 16 + i % 40;
        rules << rule;
    }
    return rules;
}

QList<RuleSubject> tenThousandLines()
{
    QList<RuleSubject> lines;
    for (int i = 0; i < 10000; ++i) {
        RuleSubject line;
        line.account = 2;
        line.amount = -(i % 500) * 100 - 99;
        if (i % 2 == 0) {
            line.counterparty = QStringLiteral("STADTWERKE %1 GMBH").arg(999 - i % 1000, 4, 10, QLatin1Char('0'));
            line.purpose = QStringLiteral("Abschlag Strom Kd-Nr. %1 Mai").arg(100000 + i);
        } else {
            line.counterparty = QStringLiteral("Bäckerei Müller & Söhne KG Filiale %1").arg(i);
            line.purpose = QStringLiteral("EC 4711 %1 Kartenzahlung 03.05. 10:%2 Uhr").arg(i).arg(i % 60);
        }
        lines << line;
    }
    return lines;
}

void ProposeByRules(benchmark::State& state)
{
    const QList<Rule> rules = thousandRules();
    const QList<RuleSubject> lines = tenThousandLines();
    int matched = 0;
    for (auto _ : state) {
        const RuleMatcher matcher(rules);
        matched = 0;
        for (const RuleSubject& line : lines)
            matched += matcher.firstMatch(line) != nullptr;
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = matched;
}

} // namespace

BENCHMARK(ProposeByRules)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
