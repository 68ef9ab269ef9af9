// A new empty working directory for one run of a benchmark program, removed
// with everything in it when the run ends: two runs at the same time never
// see each other's scratch files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class RunDirectory
{
public:
    RunDirectory() : previous_(std::filesystem::current_path())
    {
        std::string path = (std::filesystem::temp_directory_path() / "dataxml-bench.XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr)
            throw std::runtime_error("cannot make a directory for the run in " + path);
        path_ = path;
        std::filesystem::current_path(path_);
    }
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;
    ~RunDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};
