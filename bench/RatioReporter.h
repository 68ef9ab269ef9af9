// A console reporter that also prints, after the run, each benchmark's time
// against its floor, measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // A benchmark against its floor, by time or by a counter, with the most that the ratio may be.
    struct Target
    {
        std::string Name, Floor;
        double Most;
        std::string Counter = {}; // empty: the real time
    };
    explicit RatioReporter(std::vector<Target> Targets) : targets_(std::move(Targets)) {}

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        // With repetitions the median stands for the benchmark; it is reported last.
        for (const Run& run : Runs)
        {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.str();
            values_[{name, ""}] = run.GetAdjustedRealTime();
            for (const auto& [counter, value] : run.counters)
                values_[{name, counter}] = value;
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    // Prints the table and returns false when a target is missed.
    bool PrintRatios() const
    {
        bool met = true;
        std::printf("\n%-44s %-44s %8s %8s\n", "benchmark", "against", "ratio", "target");
        for (const Target& target : targets_)
        {
            const auto a = values_.find({target.Name, target.Counter});
            const auto b = values_.find({target.Floor, target.Counter});
            if (a == values_.end() || b == values_.end())
                continue;
            const double ratio = a->second / b->second;
            met = met && ratio <= target.Most;
            const std::string what = target.Name + (target.Counter.empty() ? "" : " " + target.Counter);
            std::printf("%-44s %-44s %8.2f %8.2f%s\n", what.c_str(), target.Floor.c_str(), ratio, target.Most,
                        ratio <= target.Most ? "" : "  MISSED");
        }
        return met;
    }

private:
    std::vector<Target> targets_;
    std::map<std::pair<std::string, std::string>, double> values_;
};
