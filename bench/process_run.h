// Runs a program as a process of its own and measures it, for the benchmarks
// of whole processes (bench_kyv_solve, bench_startup).
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace kyv::bench {

struct TRun {
  int Status = -1;
  double WallMs = 0;
  double CpuMs = 0;
  long PageFaults = 0;
  double MaxRssMb = 0;
};

// Runs the program with the arguments, its output and errors thrown away.
// A forked child rather than a spawned one: the kernel counts the memory a
// process had before its exec in its peak, and a spawned child has its
// parent's (this benchmark's) until then; a forked one only the few pages
// it copied.
// `environment`: NAME=VALUE settings the child gets besides ours.
inline TRun RunProcess(const char* program, std::vector<std::string> arguments,
                       std::vector<std::string> environment = {}) {
  TRun run;
  std::vector<char*> argv{const_cast<char*>(program)};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (std::string& setting : environment) putenv(setting.data());
    execv(program, argv.data());
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
      run.CpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
      run.PageFaults = usage.ru_minflt;
      run.MaxRssMb = static_cast<double>(usage.ru_maxrss) / 1024;  // Linux: kilobytes
    }
  }
  run.WallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
  return run;
}

// Counters: cpu_ms (mean) and cpu_ms_min, the process's CPU time (user and
// system); page_faults, its minor page faults (mean); max_rss_mb, the
// largest peak resident set; goal_ms where one is set. A run that ends with
// a status other than 0 stops the benchmark with `failure`.
template <class Run>
void MeasureRuns(benchmark::State& state, Run&& runOnce, double goalMs, const char* failure) {
  double cpu = 0;
  double fastest = 0;
  double faults = 0;
  double rss = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const TRun run = runOnce();
    if (run.Status != 0) {
      state.SkipWithError(failure);
      return;
    }
    state.SetIterationTime(run.WallMs / 1e3);
    cpu += run.CpuMs;
    fastest = runs == 0 ? run.CpuMs : std::min(fastest, run.CpuMs);
    faults += static_cast<double>(run.PageFaults);
    rss = std::max(rss, run.MaxRssMb);
    ++runs;
  }
  if (runs > 0) {
    state.counters["cpu_ms"] = cpu / static_cast<double>(runs);
    state.counters["cpu_ms_min"] = fastest;
    state.counters["page_faults"] = faults / static_cast<double>(runs);
    state.counters["max_rss_mb"] = rss;
  }
  if (goalMs > 0) state.counters["goal_ms"] = goalMs;
}

}  // namespace kyv::bench
