// Printing the result table.
#include "table.h"

#include <algorithm>
#include <cstdio>

namespace bench {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Ms(double seconds, int decimals) { return Fixed(seconds * 1000.0, decimals) + " ms"; }

std::string FloorText(const std::string& shown, double door, double floor) {
  if (floor <= 0) return shown;
  return shown + " (door " + Fixed(door / floor, 1) + "x)";
}

void Table::Print(std::ostream& out) const {
  out << "| figure | measured | floor door (ratio) | goal | met |\n|---|---|---|---|---|\n";
  for (const Row& row : rows_) {
    out << "| " << row.figure << " | " << row.measured << " | "
        << (row.floor.empty() ? "-" : row.floor) << " | " << row.goal << " | "
        << (row.met ? (*row.met ? "yes" : "**no**") : "-") << " |\n";
  }
}

bool Table::AllMet() const {
  return std::all_of(rows_.begin(), rows_.end(),
                     [](const Row& row) { return row.met.value_or(true); });
}

}  // namespace bench
