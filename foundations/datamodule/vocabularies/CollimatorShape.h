// Collimator Shape defined terms.
// Generated from the vocabularies' tables; keep every spelling as it stands.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include <cstdint>
#include <string>

#define VELOR_COLLIMATOR_SHAPE_ROWS(X)                                                             \
  X(Unknown, 0, "", "Unknown")                                                                     \
  X(RECTANGULAR, 1, "RECTANGULAR", "Rectangular Collimator Shape")                                 \
  X(CIRCULAR, 2, "CIRCULAR", "Circular Collimator Shape")                                          \
  X(POLYGONAL, 3, "POLYGONAL", "Polygonal Collimator Shape")

namespace VemraDental::DataModule {

namespace CollimatorShape {
enum Enum : int32_t
{
  VELOR_COLLIMATOR_SHAPE_ROWS(VELOR_CODED_ENUMERATOR)
};
extern const velor::datamodule::CodedVocabulary Vocabulary;
} // namespace CollimatorShape

VELOR_VOCABULARY_HOLDER(CollimatorShape);

} // namespace VemraDental::DataModule
