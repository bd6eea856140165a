// The state of a transfer request.
// Generated from the vocabularies' tables; keep every spelling as it stands.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include <cstdint>
#include <string>

#define VELOR_TRANSFER_STATUS_ROWS(X)                                                              \
  X(Unknown, 0, "Unknown", "Unknown")                                                              \
  X(New, 1, "New", "New")                                                                          \
  X(InProgress, 2, "In progress", "In progress")                                                   \
  X(Suspended, 3, "Suspended", "Suspended")                                                        \
  X(Canceled, 4, "Canceled", "Canceled")                                                           \
  X(Success, 5, "Success", "Done with success")                                                    \
  X(Warning, 6, "Warning", "Done with warning")                                                    \
  X(Error, 7, "Error", "Not done due to error")

namespace VemraDental::DataModule {

namespace TransferStatus {
enum Enum : int32_t
{
  VELOR_TRANSFER_STATUS_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace TransferStatus

template <>
struct CodedHolder<TransferStatus::Enum>
    : velor::datamodule::VocabularyHolder<TransferStatus::Enum, TransferStatus::Vocabulary,
                                          TransferStatus::New, TransferStatus::Unknown>
{
};

// 1 pending (new, in progress, suspended), 2 finished (canceled, success, warning, error), else 0.
int32_t TransferStatusGroup(TransferStatus::Enum value);

} // namespace VemraDental::DataModule
