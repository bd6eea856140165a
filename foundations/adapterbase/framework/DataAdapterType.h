// The type codes of the adapters, stored in every adapter, connection, command and parameter.
#pragma once

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule {
// A holder scope like the data model's vocabularies, so that the codes never clash with the back
// ends' own names (SQLite, Zip, Tiff ...).
namespace DataAdapterType {
enum Enum : int32_t
{
  // An object whose code is not set: a fresh adapter, the dummy command and connection.
  None = -1,
  EtiamFile = 0,
  SolvexFile = 2,
  EtiamDir = 3,
  ImplantXml = 8,
  TransferSimpleXml = 9,
  DicomServerXml = 10,
  FileRepositoryXml = 11,
  SolvexCodebase = 12,
  Jpeg = 13,
  Tiff = 14,
  Zip = 16,
  SQLite = 17
};
} // namespace DataAdapterType
} // namespace VemraDental::DataModule::DataAdapterModule
