// Runs a program as a child process and reports how long it ran, the peak of
// its resident memory, which only a process of its own can show, and what it
// wrote to its standard output.
#pragma once

#include <chrono>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct ChildRun
{
    bool Succeeded = false; // it ran and ended with status 0
    std::chrono::steady_clock::time_point Start;
    double Seconds = 0;
    long PeakKiB = 0;
    std::string Output;
};

// The environment of this process with the variables of Settings ("NAME=value") set.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& Settings)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry = *variable;
        bool replaced = false;
        for (const std::string& setting : Settings)
            replaced = replaced || entry.compare(0, setting.find('=') + 1, setting, 0, setting.find('=') + 1) == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), Settings.begin(), Settings.end());
    return environment;
}

inline std::vector<char*> Pointers(std::vector<std::string>& Strings)
{
    std::vector<char*> pointers;
    pointers.reserve(Strings.size() + 1);
    for (std::string& text : Strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

inline ChildRun RunChild(std::vector<std::string> Arguments, std::vector<std::string> Environment)
{
    ChildRun run;
    int output[2];
    if (pipe(output) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::vector<char*> argv = Pointers(Arguments);
    const std::vector<char*> envp = Pointers(Environment);
    pid_t child = 0;
    run.Start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    char buffer[4096];
    for (ssize_t got; spawned == 0 && (got = read(output[0], buffer, sizeof buffer)) > 0;)
        run.Output.append(buffer, static_cast<std::size_t>(got));
    close(output[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.Start).count();
    run.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.PeakKiB = usage.ru_maxrss;
    return run;
}
