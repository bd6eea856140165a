/*
 * Defines the table and vocabulary object of the transfer states and sorts the states into groups.
 */
#include "foundations/datamodule/vocabularies/TransferStatus.h"

namespace VemraDental::DataModule {

namespace TransferStatus {
namespace {
constexpr velor::datamodule::CodedRow Rows[] = {VELOR_TRANSFER_STATUS_ROWS(VELOR_CODED_TABLE_ROW)};
} // namespace

// constinit forces compile-time initialization, so static initializers elsewhere can use the
// object in whatever order they run.
constinit const velor::datamodule::CodedVocabulary Vocabulary{
    Rows, 0, true, {}, velor::datamodule::OutsideCode::Empty, "", "", true};
} // namespace TransferStatus

int32_t TransferStatusGroup(TransferStatus::Enum value)
{
  switch (value) {
  case TransferStatus::New:
  case TransferStatus::InProgress:
  case TransferStatus::Suspended:
    return 1;
  case TransferStatus::Canceled:
  case TransferStatus::Success:
  case TransferStatus::Warning:
  case TransferStatus::Error:
    return 2;
  default:
    return 0;
  }
}

} // namespace VemraDental::DataModule
