// The benchmarks' result table: one row per figure with what was measured, the goal, whether
// the goal was met and, where it has one, the same figure of the floor door, printed as a
// Markdown table.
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
  std::string floor = {};   // the same figure of the floor door in the same run, and the ratio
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
// The floor's figure as shown beside the door's: "0.040 ms (door 1.9x)", the ratio left out
// when the floor's figure is 0.
std::string FloorText(const std::string& shown, double door, double floor);

}  // namespace bench
