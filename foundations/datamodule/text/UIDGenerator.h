// DICOM unique identifiers: the organisation root, the kind of the identified object, and either
// a caller's suffix or a part made of the machine, the moment, the process and the module.
#pragma once

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {
class UIDGenerator
{
public:
  explicit UIDGenerator(const std::string& root) : root_(root) {}
  virtual ~UIDGenerator() = default;

  virtual std::string Generate(const std::string& root, const int& kind, const std::string& suffix);
  virtual std::string Generate(const int& kind, const std::string& suffix);

  const std::string& GetRoot() const { return root_; }

private:
  std::string root_;
};

// The UID kinds the system generates.
namespace UIDKind {
constexpr int Generic = 1;
constexpr int Instance = 2;
constexpr int Series = 3;
constexpr int Study = 4;
constexpr int ProgramUID = 5;
constexpr int Destination = 10;
constexpr int TransferRequest = 11;
constexpr int Implementation = 50;
constexpr int ImplantManufacturer = 1000;
constexpr int ImplantBrand = 1001;
constexpr int ImplantModel = 1002;
} // namespace UIDKind

std::string GetDefaultUIDRoot();
std::string UIDKindToString(int kind);
// This module's generator (built on first use with the default root).
std::string GenerateUID(const int& kind, const std::string& suffix);
uint32_t NextUIDCounter();
// A stable non-zero value derived from the machine id (read once), or 0 when there is none.
uint32_t GetSystemVolumeSerial();
} // namespace VemraDental::DataModule
