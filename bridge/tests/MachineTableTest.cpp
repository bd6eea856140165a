#include "bridge/machines/PanoramicMachineTable.h"

#include <gtest/gtest.h>

namespace {

using namespace velor::bridge;

// Rows shaped like the table's: shared machine numbers and codes, digitizer variants.
constexpr PanoramicMachine kRows[] = {
    {0, "Generic panoramic", "Unknown", "", "", 0},
    {5, "Ortho 100", "Maker A", "Digi", "Solvex", 7},
    {5, "Ortho 100", "Maker A", "Digi II", "Solvex", 8},
    {5, "Panex", "Maker B", "Ceph", "Solvex", 9},
    {5, "orbit", "Maker C", "Digi", "Solvex", 10},
};

TEST(MachineTableTest, NamesMatchByTheirBeginningInTableOrder)
{
  EXPECT_EQ(HardwareCodeByModel("Ortho", kRows), 7u);        // a proper beginning matches
  EXPECT_EQ(HardwareCodeByModel("Ortho 1000", kRows), 255u); // longer than the row: no match
  EXPECT_EQ(HardwareCodeByModel("", kRows), 0u);             // an empty name matches the first row
  EXPECT_EQ(HardwareCodeByModel("Nothing", kRows), 255u);
  EXPECT_EQ(HardwareCodeByModelAndDigitizer("Ortho 100", "Digi II", kRows), 8u);
  EXPECT_EQ(HardwareCodeByModelAndDigitizer("Ortho 100", "Digi", kRows), 7u);
  EXPECT_EQ(HardwareCodeByModelAndDigitizer("Ortho 100", "Ceph", kRows), 255u);
  // A row without a known digitizer matches on the model alone, whatever digitizer is named.
  EXPECT_EQ(HardwareCodeByModelAndDigitizer("Generic", "Any maker", kRows), 0u);
  EXPECT_EQ(HardwareCodeByModelAndDigitizer("Generic", "", kRows), 0u);
  EXPECT_EQ(HardwareCodeByMachineNumber(5, kRows), 7u);
  EXPECT_EQ(HardwareCodeByMachineNumber(6, kRows), 255u);
}

TEST(MachineTableTest, TheInitialPicksTheLastRowOfTheNumberWithThatLetter)
{
  EXPECT_EQ(MachineByNumberAndInitial(5, nullptr, kRows), &kRows[1]);
  EXPECT_EQ(MachineByNumberAndInitial(5, "P", kRows), &kRows[3]);
  // Without case, and the last matching row wins: "Ortho 100" twice, then "orbit".
  EXPECT_EQ(MachineByNumberAndInitial(5, "O", kRows), &kRows[4]);
  EXPECT_EQ(MachineByNumberAndInitial(5, "x", kRows), &kRows[1]);
  EXPECT_EQ(MachineByNumberAndInitial(9, "O", kRows), nullptr);
}

TEST(MachineTableTest, TheModelsThePanoramicConversionNamesHaveRows)
{
  for (const char* model :
       {"V610", "Panoura 15-16-18", "Yoshida Panoura 19", "Generic panoramic"}) {
    EXPECT_NE(HardwareCodeByModelAndDigitizer(model, ""), kUnknownHardware) << model;
    // A file that names its detector's maker finds the same row.
    EXPECT_EQ(HardwareCodeByModelAndDigitizer(model, "Solvex"), HardwareCodeByModel(model))
        << model;
  }
  for (const PanoramicMachine& row : PanoramicMachines())
    EXPECT_LE(row.hardwareCode, 23u);
}

} // namespace
