// Benchmarks of the selection panel's list on real widgets (offscreen): a
// list of N dates set at once, added one by one into a kept-sorted list, and
// cleared of duplicates. Each should grow about as N log N.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QList>
#include <QStringList>

#include "controls/select_panel.h"

namespace {

// N dates in a scrambled order (7919 is prime to the sizes benchmarked).
QList<QStringList> Dates(int n) {
  QList<QStringList> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i) rows.append({QString::number(19000000 + (i * 7919L) % n)});
  return rows;
}

void BM_SetItemsSorted(benchmark::State& state) {
  const QList<QStringList> rows = Dates(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    qrv::TSelectPanel panel;
    panel.SetStyle(qrv::TSelectPanel::sp_Discrete);
    panel.SetCheckDuplicate(qrv::TSelectPanel::cd_CheckCase);
    panel.SetItems(rows);
    benchmark::DoNotOptimize(panel.ListView()->topLevelItemCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SetItemsSorted)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_AddItemSorted(benchmark::State& state) {
  const QList<QStringList> rows = Dates(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    qrv::TSelectPanel panel;
    panel.SetStyle(qrv::TSelectPanel::sp_Discrete);
    panel.SetSortListBox(true);
    for (const QStringList& row : rows) panel.AddItem(row);
    benchmark::DoNotOptimize(panel.ListView()->topLevelItemCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddItemSorted)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Every date twice, case-insensitive removal of the second of each pair.
void BM_RemoveDuplicates(benchmark::State& state) {
  QList<QStringList> rows = Dates(static_cast<int>(state.range(0)));
  rows += rows;
  for (auto _ : state) {
    qrv::TSelectPanel panel;
    panel.SetStyle(qrv::TSelectPanel::sp_Discrete);
    panel.SetSortListBox(true);
    panel.SetItems(rows);
    panel.SetCheckDuplicate(qrv::TSelectPanel::cd_CaseInsensitive);
    benchmark::DoNotOptimize(panel.ListView()->topLevelItemCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RemoveDuplicates)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
