// The benchmarks' result table: one row per figure with what was measured, the goal and
// whether the goal was met, printed as a Markdown table.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

struct Row {
  std::string figure;
  std::string measured;
  std::string goal;
  std::optional<bool> met;  // nullopt: a figure to report, without a goal
};

class Table {
 public:
  void Add(Row row) { rows_.push_back(std::move(row)); }
  void Print(std::ostream& out) const;
  bool AllMet() const;

 private:
  std::vector<Row> rows_;
};

// "1.23 ms" style numbers.
std::string Ms(double seconds, int decimals = 2);
std::string Fixed(double value, int decimals);

}  // namespace bench
