// Registration of the cases and the targets they are measured against: a reporter
// in front of Google Benchmark's own that notes every case's time, prints each
// target once both sides of it have run, and the table of them at the end.
#include "BenchRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <unistd.h>

namespace temvora::bench {

namespace {

// --- targets ---

struct TargetRule {
    // Ratio and Limit judge the case's time, against other cases or against a fixed time; the two
    // counter kinds judge counters of the case's own run.
    enum Kind { Ratio, Limit, CounterRatio, CounterLimit } kind = Ratio;
    std::string project;                // a case's name; a run of it or of its arguments matches
    std::vector<std::string> baselines; // Ratio: the cases whose times are summed
    std::string numerator, denominator; // the counters of CounterRatio (numerator alone: CounterLimit)
    // What it counts depends on the kind: a factor for the two ratios, seconds for Limit, the
    // counter's own unit for CounterLimit.
    double bound = 0;
    bool exact = false;  // the name is a whole run name (with its arguments)
    bool noted = false;  // Ratio only: reported without a target
};

// Filled while the cases are registered. Each Target keeps a pointer to its rule, so no rule may
// be added once runs are being noted: a growing vector would move the rules.
std::vector<TargetRule>& rules()
{
    static std::vector<TargetRule> all;
    return all;
}

// What a case measured: per-iteration real time (the median when repeated) and
// the counters of the same run.
struct Measured {
    // Set when the time is final: after a single run, after the median of a repeated one, or after
    // an error.
    bool complete = false;
    // An error sets complete as well, so the targets that depend on the case still settle, with
    // the verdict "failed".
    bool failed = false;
    double seconds = 0;
    // Only for printing; times are kept and compared in seconds.
    benchmark::TimeUnit unit = benchmark::kMillisecond;
    std::map<std::string, double> counters;
};

// One target applied to one run: the rule with the run's argument suffix.
struct Target {
    const TargetRule* rule = nullptr;
    // The whole run name, arguments included, as runKey gives it.
    std::string project;
    std::vector<std::string> baselines;
    bool reported = false;
};

// One line of the table, already as text; "-" stands in a column that has nothing to show.
struct Row {
    std::string name, project, baseline, ratio, target, verdict;
};

// The library reports the time of all iterations together: 2 s over 400 iterations gives 0.005 s.
// With no iterations the total is returned as it is, which avoids a division by zero.
double perIteration(const benchmark::BenchmarkReporter::Run& run)
{
    return run.iterations > 0 ? run.real_accumulated_time / double(run.iterations) : run.real_accumulated_time;
}

// Leaves out the other parts the library adds to a run's name, such as "/real_time" or
// "/repeats:5", so the key is the registered name plus the arguments and can be matched with a
// rule.
std::string runKey(const benchmark::BenchmarkReporter::Run& run)
{
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

const char* unitName(benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond: return "ns";
    case benchmark::kMicrosecond: return "us";
    case benchmark::kMillisecond: return "ms";
    case benchmark::kSecond: return "s";
    }
    return "s";
}

double inUnit(double seconds, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond: return seconds * 1e9;
    case benchmark::kMicrosecond: return seconds * 1e6;
    case benchmark::kMillisecond: return seconds * 1e3;
    case benchmark::kSecond: return seconds;
    }
    return seconds;
}

// Keeps about three significant digits: 123.4 gives "123", 12.34 gives "12.3", 1.234 gives "1.23"
// and 0.01234 gives "0.0123".
std::string number(double v)
{
    char text[64];
    const double a = std::fabs(v);
    std::snprintf(text, sizeof text, a >= 100 ? "%.0f" : a >= 10 ? "%.1f" : a >= 1 ? "%.2f" : "%.3g", v);
    return text;
}

// A bound as written in a target: "3", "1.3", "0.2".
std::string bound(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string timeText(double seconds, benchmark::TimeUnit unit)
{
    return number(inUnit(seconds, unit)) + " " + unitName(unit);
}

// Joins the rules to the measured runs. note stores a run and makes the targets whose rules match
// its name; settled then judges the targets whose sides are all complete and keeps their rows for
// the final table. A target with a side that never runs, for instance because a filter left it
// out, never settles and so has no row.
class Targets {
public:
    // Notes a reported run; returns the ratio counters its row gets (its targets
    // whose baselines have run already).
    std::map<std::string, double> note(const benchmark::BenchmarkReporter::Run& run)
    {
        const std::string key = runKey(run);
        Measured& m = measured_[key];
        m.unit = run.time_unit;
        if (run.error_occurred) {
            // A failure stays: later repetitions of the same case do not overwrite it.
            m.failed = m.complete = true;
        } else if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate) {
            // Of the aggregates only the median is stored; it replaces the figures of the last
            // repetition.
            if (run.aggregate_name == "median") {
                m.seconds = perIteration(run);
                m.counters = countersOf(run);
                m.complete = true;
            }
        } else if (!m.failed) {
            m.seconds = perIteration(run);
            m.counters = countersOf(run);
            // With repetitions the case stays incomplete until its median arrives, so no target
            // settles on a single repetition.
            m.complete = run.repetitions <= 1;
        }
        // Must come before the loop below, which looks for this run's targets.
        instantiate(key);
        std::map<std::string, double> extra;
        // A ratio makes sense for a time, a median or a mean, but not for a spread such as the
        // standard deviation.
        if (run.error_occurred || (run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate
                                   && run.aggregate_name != "median" && run.aggregate_name != "mean"))
            return extra;
        for (const Target& t : targets_) {
            if (t.project != key || t.rule->kind != TargetRule::Ratio)
                continue;
            double base = 0;
            bool known = true;
            // The baselines' times are summed, and one that is missing, unfinished or failed drops
            // the ratio. A run of 6 ms against baselines of 2 ms and 1 ms gets 6 / 3 = 2.
            for (const std::string& b : t.baselines) {
                const auto it = measured_.find(b);
                known = known && it != measured_.end() && it->second.complete && !it->second.failed;
                if (known)
                    base += it->second.seconds;
            }
            // A case with several ratio targets gets the counters "ratio", "ratio_2", "ratio_3" in
            // the order its targets were made.
            if (known && base > 0)
                extra[extra.empty() ? "ratio" : "ratio_" + std::to_string(extra.size() + 1)] = perIteration(run) / base;
        }
        return extra;
    }

    // The targets whose every side has now run, as table rows (each once).
    std::vector<Row> settled()
    {
        std::vector<Row> rows;
        for (Target& t : targets_) {
            if (t.reported || !complete(t.project))
                continue;
            // True for an empty list, so limits and counter targets settle as soon as their own
            // case is complete.
            if (!std::all_of(t.baselines.begin(), t.baselines.end(), [&](const std::string& b) { return complete(b); }))
                continue;
            t.reported = true;
            rows.push_back(evaluate(t));
            table_.push_back(rows.back());
        }
        return rows;
    }

    const std::vector<Row>& table() const { return table_; }
    // Tells of cases that ended with an error; a missed target does not count here.
    bool anyFailed() const
    {
        return std::any_of(measured_.begin(), measured_.end(), [](const auto& m) { return m.second.failed; });
    }

private:
    // Keeps the plain values; the counters' flags are dropped.
    static std::map<std::string, double> countersOf(const benchmark::BenchmarkReporter::Run& run)
    {
        std::map<std::string, double> c;
        for (const auto& [name, counter] : run.counters)
            c[name] = counter.value;
        return c;
    }

    bool complete(const std::string& key) const
    {
        const auto it = measured_.find(key);
        return it != measured_.end() && it->second.complete;
    }

    // Makes the targets of a run of key: a rule matches its own name and, unless
    // exact, the name with argument suffixes, whose baselines take the same suffix.
    void instantiate(const std::string& key)
    {
        for (const TargetRule& rule : rules()) {
            // For the rule "Save/sqlite" and the run "Save/sqlite/1000" the suffix is "/1000", and
            // the baseline "Save_raw/sqlite" becomes "Save_raw/sqlite/1000". Asking for the '/'
            // keeps a rule for "Save" from matching "Save_raw".
            std::string suffix;
            if (key == rule.project)
                suffix.clear();
            else if (!rule.exact && key.size() > rule.project.size() && key.compare(0, rule.project.size(), rule.project) == 0
                     && key[rule.project.size()] == '/')
                suffix = key.substr(rule.project.size());
            else
                continue;
            // The same key is noted again for each repetition and aggregate, but one target for
            // each rule and run is enough.
            const bool known = std::any_of(targets_.begin(), targets_.end(),
                                           [&](const Target& t) { return t.rule == &rule && t.project == key; });
            if (known)
                continue;
            Target t{&rule, key, {}, false};
            for (const std::string& b : rule.baselines)
                t.baselines.push_back(rule.exact ? b : b + suffix);
            targets_.push_back(t);
        }
    }

    // Called by settled only once the case and its baselines are complete, so every at() below
    // finds its entry.
    Row evaluate(const Target& t) const
    {
        const TargetRule& rule = *t.rule;
        const Measured& p = measured_.at(t.project);
        Row row;
        row.name = t.project;
        // A failure on either side makes the whole target fail, whatever the numbers say.
        bool failed = p.failed;
        for (const std::string& b : t.baselines)
            failed = failed || measured_.at(b).failed;
        double value = 0;
        double limit = rule.bound;
        switch (rule.kind) {
        case TargetRule::Ratio: {
            double base = 0;
            for (const std::string& b : t.baselines)
                base += measured_.at(b).seconds;
            std::string names;
            for (const std::string& b : t.baselines)
                names += (names.empty() ? "" : " + ") + b;
            row.project = timeText(p.seconds, p.unit);
            row.baseline = timeText(base, p.unit) + " (" + names + ")";
            value = base > 0 ? p.seconds / base : 0;
            row.ratio = number(value) + "x";
            row.target = rule.noted ? "-" : "<= " + bound(limit) + "x";
            break;
        }
        case TargetRule::Limit:
            value = p.seconds;
            row.project = timeText(p.seconds, p.unit);
            row.baseline = "-";
            row.ratio = "-";
            // The limit is compared in seconds but shown in the case's unit: 0.2 s reads "<= 200
            // ms" for a case in milliseconds.
            row.target = "<= " + bound(inUnit(limit, p.unit)) + " " + unitName(p.unit);
            break;
        case TargetRule::CounterRatio: {
            const auto n = p.counters.find(rule.numerator), d = p.counters.find(rule.denominator);
            // A counter the run did not set fails the target; the zeros below only fill the row's
            // text.
            failed = failed || n == p.counters.end() || d == p.counters.end();
            const double nv = n == p.counters.end() ? 0 : n->second, dv = d == p.counters.end() ? 0 : d->second;
            row.project = rule.numerator + " " + number(nv);
            row.baseline = rule.denominator + " " + number(dv);
            value = dv > 0 ? nv / dv : 0;
            row.ratio = number(value) + "x";
            row.target = "<= " + bound(limit) + "x";
            break;
        }
        case TargetRule::CounterLimit: {
            const auto n = p.counters.find(rule.numerator);
            failed = failed || n == p.counters.end();
            value = n == p.counters.end() ? 0 : n->second;
            row.project = rule.numerator + " " + number(value);
            row.baseline = "-";
            row.ratio = "-";
            row.target = "<= " + bound(limit);
            break;
        }
        }
        // Failure goes before both other outcomes, so a noted comparison can also end as "failed".
        if (failed) {
            row.verdict = "failed";
            row.ratio = "-";
        } else if (rule.noted) {
            row.verdict = "noted";
        } else {
            // A value equal to the bound still meets it.
            row.verdict = value <= limit ? "met" : "missed";
        }
        return row;
    }

    // By runKey, one entry for all repetitions and aggregates of a run.
    std::map<std::string, Measured> measured_;
    std::vector<Target> targets_;
    std::vector<Row> table_;
};

// Shared by the display reporter, which fills it, and RunRegisteredBenchmarks, which reads the
// table and the failures from it at the end.
Targets& targets()
{
    static Targets t;
    return t;
}

// Gives, for example, "target Save/sqlite: 6.00 ms against 3.00 ms (Save_raw/sqlite) = 2.00x (<=
// 3x): met". Parts that are "-" are left out, so a comparison without a target ends in ": noted".
std::string targetLine(const Row& row)
{
    std::string line = "target " + row.name + ": " + row.project;
    if (row.baseline != "-")
        line += " against " + row.baseline;
    if (row.ratio != "-")
        line += " = " + row.ratio;
    if (row.target == "-")
        return line + ": " + row.verdict;
    return line + " (" + row.target + "): " + row.verdict;
}

// In front of the reporter Google Benchmark would use: each run is noted, the
// ratio counters are added to the measured case's rows, and (on the console) the
// targets that have settled are printed after the run that settled them.
class TargetReporter : public benchmark::BenchmarkReporter {
public:
    // console allows target lines among the output; notes makes this the reporter that feeds the
    // shared targets. Only one reporter may have notes set, or each run would be noted twice.
    TargetReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, bool console, bool notes)
        : inner_(std::move(inner)), console_(console), notes_(notes)
    {
    }
    bool ReportContext(const Context& context) override
    {
        // The library sets the streams on this outer reporter, so they are handed on before the
        // inner one writes anything.
        inner_->SetOutputStream(&GetOutputStream());
        inner_->SetErrorStream(&GetErrorStream());
        return inner_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The runs arrive const, so the ratio counters go into a copy.
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            const std::map<std::string, double> extra = notes_ ? targets().note(run) : localNote(run);
            for (const auto& [name, value] : extra)
                run.counters[name] = benchmark::Counter(value);
        }
        // Comes before the target lines, so each of them stands below the run that settled it.
        inner_->ReportRuns(shown);
        if (notes_ && console_) {
            for (const Row& row : targets().settled())
                GetOutputStream() << "  " << targetLine(row) << "\n";
            GetOutputStream().flush();
        } else if (notes_) {
            // Called for its effect: the table still fills for the summary, while nothing is
            // printed into output such as JSON.
            targets().settled();
        }
    }
    void Finalize() override { inner_->Finalize(); }

private:
    // A second reporter (the output file) gets the counters the first one added.
    std::map<std::string, double> localNote(const Run& run) { return local_.note(run); }

    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    bool console_;
    bool notes_;
    // Only note is called on it; its targets are never settled or printed.
    Targets local_;
};

// Empty until SetFreshJob fills it; RunFreshProcessJob reports an empty job as failed.
FreshJob& freshJob()
{
    static FreshJob job;
    return job;
}

// Understands only the form flag=value and returns the first match, or an empty string. Testing
// for '=' right after the name keeps "--benchmark_out" from matching
// "--benchmark_out_format=json".
std::string argValue(int argc, char** argv, const char* flag)
{
    const size_t n = std::strlen(flag);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, n) == 0 && argv[i][n] == '=')
            return argv[i] + n + 1;
    return {};
}

// Every format other than "json" gets the console reporter.
std::unique_ptr<benchmark::BenchmarkReporter> reporterFor(const std::string& format, bool color)
{
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    return std::make_unique<benchmark::ConsoleReporter>(color ? benchmark::ConsoleReporter::OO_Color
                                                              : benchmark::ConsoleReporter::OO_None);
}

std::string programName(const char* argv0)
{
    const char* slash = std::strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

void printTable(std::ostream& out, const std::vector<Row>& table)
{
    if (table.empty())
        return;
    out << "\nTargets:\n";
    for (const Row& row : table)
        out << "  " << targetLine(row) << "\n";
}

// Adds one tab-separated line of seven columns per target. Appending lets several programs write
// to the same file one after another. Without the variable there is nothing to do, and that counts
// as success.
bool appendSummary(const std::string& program, const std::vector<Row>& table)
{
    const char* path = std::getenv("TEMVORA_BENCH_SUMMARY");
    if (!path || !*path)
        return true;
    std::ofstream out(path, std::ios::app);
    for (const Row& row : table)
        out << program << '\t' << row.name << '\t' << row.project << '\t' << row.baseline << '\t' << row.ratio << '\t'
            << row.target << '\t' << row.verdict << '\n';
    // Flushed before the stream is tested, so an error in writing the buffered lines is seen too.
    out.flush();
    return bool(out);
}

void addRule(TargetRule rule)
{
    rules().push_back(std::move(rule));
}

// One rule for every case of a set, the case's name (plus suffix) as its project.
void addRuleForEach(const std::vector<std::string>& names, const TargetRule& rule, const std::string& suffix = {})
{
    for (const std::string& name : names) {
        TargetRule each = rule;
        each.project = name + suffix;
        addRule(std::move(each));
    }
}

} // namespace

// --- Cases ---

void Cases::add(const std::string& name, benchmark::internal::Benchmark* b)
{
    // Milliseconds unless Unit is called later. The two lists run in parallel: the same index
    // means the same case, which Within and WithRawOnEachEngine rely on.
    b->Unit(benchmark::kMillisecond);
    names_.push_back(name);
    benchmarks_.push_back(b);
}

Cases& Cases::Unit(benchmark::TimeUnit unit)
{
    for (auto* b : benchmarks_)
        b->Unit(unit);
    return *this;
}

// Does nothing in a brief run, so the time given on the command line, or the library's default,
// applies.
Cases& Cases::MinTime(double seconds)
{
    if (!BriefRun())
        for (auto* b : benchmarks_)
            b->MinTime(seconds);
    return *this;
}

// Fixes the count in brief runs as well, unlike MinTime.
Cases& Cases::Iterations(benchmark::IterationCount n)
{
    for (auto* b : benchmarks_)
        b->Iterations(n);
    return *this;
}

// Makes the library size its runs by wall-clock time instead of CPU time; the targets read the
// real time in either case.
Cases& Cases::UseRealTime()
{
    for (auto* b : benchmarks_)
        b->UseRealTime();
    return *this;
}

// The body must then report each iteration through SetIterationTime, as RunFreshIterations does.
// The targets use that reported time.
Cases& Cases::UseManualTime()
{
    for (auto* b : benchmarks_)
        b->UseManualTime();
    return *this;
}

// Adds a run whose name ends in "/value". Rules that are not exact follow it there, to the
// baselines' runs with the same argument.
Cases& Cases::Arg(int64_t value)
{
    for (auto* b : benchmarks_)
        b->Arg(value);
    return *this;
}

// Both ends are included: 1 to 3 gives three runs.
Cases& Cases::DenseRange(int64_t from, int64_t to)
{
    for (auto* b : benchmarks_)
        b->DenseRange(from, to);
    return *this;
}

Cases& Cases::ArgName(const std::string& name)
{
    for (auto* b : benchmarks_)
        b->ArgName(name);
    return *this;
}

Cases& Cases::ArgNames(const std::vector<std::string>& names)
{
    for (auto* b : benchmarks_)
        b->ArgNames(names);
    return *this;
}

// One run for each combination: {1, 2} with {10, 20} gives four.
Cases& Cases::ArgsProduct(const std::vector<std::vector<int64_t>>& values)
{
    for (auto* b : benchmarks_)
        b->ArgsProduct(values);
    return *this;
}

Cases& Cases::Within(const Cases& baseline, double times)
{
    return Within(std::vector<Cases>{baseline}, times);
}

// Pairs cases by position, not by name: case i is measured against case i of each baseline set, so
// the sets must list their engines in the same order. A baseline set too short to have a case i
// adds nothing to that rule.
Cases& Cases::Within(const std::vector<Cases>& baselines, double times)
{
    for (size_t i = 0; i < names_.size(); ++i) {
        TargetRule rule;
        rule.kind = TargetRule::Ratio;
        rule.project = names_[i];
        for (const Cases& b : baselines)
            if (i < b.names_.size())
                rule.baselines.push_back(b.names_[i]);
        rule.bound = times;
        addRule(rule);
    }
    return *this;
}

// Pairs by position like Within, but stops at the end of the shorter set and sets no bound.
Cases& Cases::Beside(const Cases& baseline)
{
    for (size_t i = 0; i < names_.size() && i < baseline.names_.size(); ++i) {
        TargetRule rule;
        rule.kind = TargetRule::Ratio;
        rule.project = names_[i];
        rule.baselines = {baseline.names_[i]};
        rule.noted = true;
        addRule(rule);
    }
    return *this;
}

// Compares a case with itself at two sizes: "Search" with 1000, 100000 and 3 asks that
// "Search/100000" take at most 3 times as long as "Search/1000". The names are exact, so the case
// needs both arguments as plain numbers; a named argument would appear as "name:1000" and not
// match.
Cases& Cases::Growing(int64_t smaller, int64_t larger, double times)
{
    for (const std::string& name : names_) {
        TargetRule rule;
        rule.kind = TargetRule::Ratio;
        rule.project = name + "/" + std::to_string(larger);
        rule.baselines = {name + "/" + std::to_string(smaller)};
        rule.bound = times;
        rule.exact = true;
        addRule(rule);
    }
    return *this;
}

// Holds for every run of the cases, whatever its arguments; the other form picks the run of one
// argument.
Cases& Cases::Under(double seconds)
{
    TargetRule rule;
    rule.kind = TargetRule::Limit;
    rule.bound = seconds;
    addRuleForEach(names_, rule);
    return *this;
}

Cases& Cases::Under(double seconds, int64_t arg)
{
    TargetRule rule;
    rule.kind = TargetRule::Limit;
    rule.bound = seconds;
    // The argument is already part of the name, so only that run may match.
    rule.exact = true;
    addRuleForEach(names_, rule, "/" + std::to_string(arg));
    return *this;
}

// Both counters come from the same run, as with the peak_MB and text_MB that RunFreshIterations
// sets; each must be there or the target fails.
Cases& Cases::CounterWithin(const std::string& numerator, const std::string& denominator, double times)
{
    TargetRule rule;
    rule.kind = TargetRule::CounterRatio;
    rule.numerator = numerator;
    rule.denominator = denominator;
    rule.bound = times;
    addRuleForEach(names_, rule);
    return *this;
}

Cases& Cases::CounterAtMost(const std::string& counter, double bound)
{
    TargetRule rule;
    rule.kind = TargetRule::CounterLimit;
    rule.numerator = counter;
    rule.bound = bound;
    addRuleForEach(names_, rule);
    return *this;
}

// The lambda keeps its own copy of run, because the benchmark is called long after this function
// has returned.
Cases Case(const std::string& name, const std::function<void(benchmark::State&)>& run)
{
    Cases c;
    c.add(name, benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& s) { run(s); }));
    return c;
}

// When the engine is not among those to measure, the set is empty, and the calls chained to it do
// nothing.
Cases OnEngine(Engine engine, const std::string& name, const std::function<void(benchmark::State&, Engine)>& run)
{
    Cases c;
    for (const auto& [e, engineName] : Engines()) {
        if (e != engine)
            continue;
        const std::string full = name + "/" + engineName;
        // Written e = e because C++17 does not let a lambda capture a structured binding by its
        // name alone.
        c.add(full, benchmark::RegisterBenchmark(full.c_str(), [run, e = e](benchmark::State& s) { run(s, e); }));
    }
    return c;
}

Cases OnEachEngine(const std::string& name, const std::function<void(benchmark::State&, Engine)>& run)
{
    Cases c;
    for (const auto& [e, engineName] : Engines()) {
        const std::string full = name + "/" + engineName;
        c.add(full, benchmark::RegisterBenchmark(full.c_str(), [run, e = e](benchmark::State& s) { run(s, e); }));
    }
    return c;
}

Cases WithRawOnEachEngine(const std::string& name, double times,
                          const std::function<void(benchmark::State&, Engine, bool raw)>& run)
{
    // Registered first so that the raw case runs before the path, whose row can then show its
    // ratio at once.
    Cases raw = OnEachEngine(name + "_raw", [run](benchmark::State& s, Engine e) { run(s, e, true); });
    Cases path = OnEachEngine(name, [run](benchmark::State& s, Engine e) { run(s, e, false); });
    // Must come before the sets are joined, while position i still means the same engine in both.
    path.Within(raw, times);
    // The set returned holds the raw cases followed by the path's, so a chained Arg or MinTime
    // reaches both. A chained target such as Under is set on the raw cases too.
    for (size_t i = 0; i < path.names_.size(); ++i)
        raw.add(path.names_[i], path.benchmarks_[i]);
    return raw;
}

bool BriefRun()
{
    // Read once for the whole process, and only the exact value "1" turns it on.
    static const bool brief = [] {
        const char* value = std::getenv("TEMVORA_BENCH_BRIEF");
        return value && std::strcmp(value, "1") == 0;
    }();
    return brief;
}

// Has to be called while the cases are registered, since main asks for a fresh job right after
// that.
void SetFreshJob(const FreshJob& job)
{
    freshJob() = job;
}

bool RunFreshJobIfAsked(int argc, char** argv, int* exitCode)
{
    return RunFreshProcessJob(argc, argv, freshJob(), exitCode);
}

int RunRegisteredBenchmarks(int argc, char** argv)
{
    // The flags are read before Initialize, which takes the ones it knows out of argv.
    const std::string program = programName(argv[0]);
    const std::string format = argValue(argc, argv, "--benchmark_format");
    const std::string color = argValue(argc, argv, "--benchmark_color");
    const bool console = format.empty() || format == "console";
    // Colour only when stdout is a terminal, so that piped output holds no escape codes.
    const bool colored = console && color != "false" && color != "no" && color != "0" && isatty(1);
    const std::string outFile = argValue(argc, argv, "--benchmark_out");
    const std::string outFormat = argValue(argc, argv, "--benchmark_out_format");
    benchmark::Initialize(&argc, argv);
    // The display reporter feeds the shared targets; the file's reporter below keeps its own, so a
    // run is not noted twice.
    TargetReporter display(reporterFor(console ? "console" : format, colored), console, true);
    std::unique_ptr<TargetReporter> file;
    if (!outFile.empty())
        file = std::make_unique<TargetReporter>(reporterFor(outFormat.empty() ? "json" : outFormat, false), false, false);
    benchmark::RunSpecifiedBenchmarks(&display, file.get());
    benchmark::Shutdown();
    // Left out for other formats, whose output a program may have to parse.
    if (console)
        printTable(std::cout, targets().table());
    std::cout.flush();
    const bool written = appendSummary(program, targets().table());
    // A failed case or an unwritten summary gives 1; a missed target alone leaves the exit code at
    // 0.
    return targets().anyFailed() || !written ? 1 : 0;
}

} // namespace temvora::bench
