#pragma once

// Ours against a peer, called in-process on the same input: every benchmark iteration makes one
// call of each, in alternating order (so neither always finds the caches the other left), and
// keeps both times. The table printed at the end gives, per row, the median of each side, the
// median of the per-pair ratios peer / ours (above 1: we are faster) and the spread of those
// ratios (first to third quartile), and our calls' median CPU time. A row without a real peer
// says so.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velor::bench {

struct PeerRow
{
  std::string name;
  std::string peerName; // empty: no peer
  std::vector<double> ours;
  std::vector<double> peer;
  std::vector<double> oursCpu; // the calling thread's CPU time of each of our calls
};

class PeerTable
{
public:
  // `pairs`: timed pairs per row, after one untimed call of each side.
  explicit PeerTable(int64_t pairs) : pairs_(pairs) {}

  // Registers one benchmark; `peer` may be empty (then `peerName` says why). `prepare`, when
  // given, runs untimed before every call of either side.
  void Add(const std::string& name, std::function<void()> ours, std::function<void()> peer,
           const std::string& peerName, std::function<void()> prepare = {})
  {
    rows_.push_back(std::make_unique<PeerRow>());
    PeerRow* row = rows_.back().get();
    row->name = name;
    row->peerName = peerName;
    const bool hasPeer = static_cast<bool>(peer);
    auto body = [row, ours = std::move(ours), peer = std::move(peer), hasPeer,
                 prepare = std::move(prepare)](benchmark::State& state) {
      const auto timed = [&prepare](const std::function<void()>& f, double* cpu = nullptr) {
        if (prepare) {
          prepare();
        }
        const double startCpu = ThreadCpuSeconds();
        const double wall = Seconds(f);
        if (cpu != nullptr) {
          *cpu = ThreadCpuSeconds() - startCpu;
        }
        return wall;
      };
      timed(ours);
      if (hasPeer) {
        timed(peer);
      }
      int64_t n = 0;
      for (auto _ : state) {
        const bool peerFirst = hasPeer && (n++ % 2) == 1;
        if (peerFirst) {
          row->peer.push_back(timed(peer));
        }
        double cpu = 0.0;
        const double mine = timed(ours, &cpu);
        row->ours.push_back(mine);
        row->oursCpu.push_back(cpu);
        if (hasPeer && !peerFirst) {
          row->peer.push_back(timed(peer));
        }
        state.SetIterationTime(mine);
      }
    };
    benchmark::RegisterBenchmark(name.c_str(), body)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(pairs_);
  }

  void Print(const char* title) const
  {
    std::printf("\n%s\n(in-process, one thread, ours and the peer interleaved; medians; ratio = "
                "peer time / our time, above 1: we are faster; spread = its quartiles)\n",
                title);
    std::printf("%-40s %10s %10s %10s %7s %15s  %s\n", "row", "ours ms", "ours cpu", "peer ms",
                "ratio", "spread", "peer");
    for (const auto& row : rows_) {
      if (row->ours.empty()) {
        continue;
      }
      const double ours = Quantile(row->ours, 0.5) * 1e3;
      const double oursCpu = Quantile(row->oursCpu, 0.5) * 1e3;
      if (row->peer.empty()) {
        std::printf("%-40s %10.3f %10.3f %10s %7s %15s  %s\n", row->name.c_str(), ours, oursCpu,
                    "-", "-", "-", row->peerName.c_str());
        continue;
      }
      std::vector<double> ratios;
      const size_t n = std::min(row->ours.size(), row->peer.size());
      for (size_t i = 0; i < n; ++i) {
        ratios.push_back(row->peer[i] / row->ours[i]);
      }
      char spread[64];
      std::snprintf(spread, sizeof(spread), "%.2f-%.2f", Quantile(ratios, 0.25),
                    Quantile(ratios, 0.75));
      std::printf("%-40s %10.3f %10.3f %10.3f %7.2f %15s  %s (n=%zu)\n", row->name.c_str(), ours,
                  oursCpu, Quantile(row->peer, 0.5) * 1e3, Quantile(ratios, 0.5), spread,
                  row->peerName.c_str(), n);
    }
    std::fflush(stdout);
  }

private:
  // On a loaded machine the wall time counts the waits for a core; the thread's CPU time
  // does not, and is printed beside it.
  static double ThreadCpuSeconds()
  {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }

  static double Seconds(const std::function<void()>& f)
  {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  static double Quantile(std::vector<double> v, double q)
  {
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
  }

  int64_t pairs_;
  std::vector<std::unique_ptr<PeerRow>> rows_;
};

} // namespace velor::bench
