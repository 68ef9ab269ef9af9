// A console reporter that also prints, after the run, each benchmark's time
// against its floor, measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // A benchmark against its floor, by time or by a counter, with the most
    // that the ratio may be; or, with Limit, the most that the value itself
    // may be, the ratio to the floor then shown for comparison only. A floor
    // measured inside the benchmark itself is one of its counters: FloorCounter
    // names it, and an empty Floor then means the benchmark itself. A target
    // that does not gate is shown beside the others and never missed.
    struct Target
    {
        std::string Name;
        std::string Floor = {};
        double Most;
        std::string Counter = {}; // empty: the real time
        double FloorPlus = 0;     // an allowance added to the floor's value
        double Limit = 0;
        std::string FloorCounter = {}; // empty: the floor's value of Counter
        bool Gates = true;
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
            if (run.error_occurred)
            {
                failed_.insert(name);
                continue;
            }
            values_[{name, ""}] = run.GetAdjustedRealTime();
            units_[name] = benchmark::GetTimeUnitString(run.time_unit);
            for (const auto& [counter, value] : run.counters)
                values_[{name, counter}] = value;
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    // Prints the table and returns false when a target is missed or a benchmark failed.
    bool PrintRatios() const
    {
        bool met = failed_.empty();
        std::printf("\n%-52s %10s  %-50s %10s %8s %12s\n", "benchmark", "value", "against", "floor", "ratio", "target");
        for (const Target& target : targets_)
        {
            const std::string floorName = target.Floor.empty() ? target.Name : target.Floor;
            const std::string floorCounter = target.FloorCounter.empty() ? target.Counter : target.FloorCounter;
            const auto a = values_.find({target.Name, target.Counter});
            const auto b = values_.find({floorName, floorCounter});
            if (a == values_.end() || b == values_.end())
                continue;
            const double floor = b->second + target.FloorPlus;
            const double ratio = a->second / floor;
            const bool hit = !target.Gates || (target.Limit > 0 ? a->second <= target.Limit : ratio <= target.Most);
            met = met && hit;
            const std::string what = target.Name + (target.Counter.empty() ? "" : " " + target.Counter);
            const std::string against = floorName + (target.FloorCounter.empty() ? "" : " " + target.FloorCounter) +
                                        (target.FloorPlus > 0 ? " + allowance" : "");
            const std::string unit = target.Counter.empty() ? " " + units_.at(target.Name) : "";
            const std::string bound = !target.Gates      ? "shown"
                                      : target.Limit > 0 ? "value " + Number(target.Limit)
                                                         : "ratio " + Number(target.Most);
            std::printf("%-52s %10s  %-50s %10s %8s %12s%s\n", what.c_str(), (Number(a->second) + unit).c_str(),
                        against.c_str(), (Number(floor) + unit).c_str(), Number(ratio).c_str(), bound.c_str(),
                        hit ? "" : "  MISSED");
        }
        for (const std::string& name : failed_)
            std::printf("%s  FAILED\n", name.c_str());
        return met;
    }

private:
    static std::string Number(double Value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", Value);
        return text;
    }

    std::vector<Target> targets_;
    std::map<std::pair<std::string, std::string>, double> values_;
    std::map<std::string, std::string> units_;
    std::set<std::string> failed_;
};
