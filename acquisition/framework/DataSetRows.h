// Row removal for the plug-in's data set: a row leaves its table and every relation, and is
// deleted.
#pragma once

namespace VemraDental::DataModule {
class DataRow;
} // namespace VemraDental::DataModule

namespace velor::acquisition {

// False for a null row or one that no table holds.
bool RemoveRowFromDataSet(VemraDental::DataModule::DataRow* row);

} // namespace velor::acquisition
