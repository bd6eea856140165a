// The value types of the data model that the element codecs read and write, and the helpers
// that turn the rows of DicomCodecValueTypes.inc into declarations.
#pragma once

#include "foundations/datamodule/blocks/FrameContainerDataType.h"
#include "foundations/datamodule/blocks/ImageZoneDataType.h"
#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/blocks/PatientOrientationSetDataType.h"
#include "foundations/datamodule/blocks/PointerDataType.h"
#include "foundations/datamodule/dataset/PersonNameList.h"
#include "foundations/datamodule/dataset/ZepEasyPosInformation.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/MultiCharSetDataType.h"
#include "foundations/datamodule/text/MultiCodedWStringDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/BooleanDataType.h"
#include "foundations/datamodule/values/CodedNumberDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/values/StringDataType.h"
#include "foundations/datamodule/vocabularies/AlgorithmId.h"
#include "foundations/datamodule/vocabularies/CollimatorShape.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageType.h"
#include "foundations/datamodule/vocabularies/Modality.h"
#include "foundations/datamodule/vocabularies/NumericEnumerations.h"
#include "foundations/datamodule/vocabularies/ProcessingStepId.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"

namespace velor::dicom {

// The type inside the parentheses of a row: CodecRowType<void(T)>::Type is T.
template <typename Signature>
struct CodecRowType;
template <typename T>
struct CodecRowType<void(T)>
{
  using Type = T;
};

// What a base codec reads for a type it does not convert: a fresh value (null, not present,
// holding the type's default).
template <typename T>
T DefaultCodecValue()
{
  return T();
}

} // namespace velor::dicom

// The value type of a row of DicomCodecValueTypes.inc.
#define DICOM_CODEC_ROW_TYPE(parenthesisedType)                                                    \
  typename ::velor::dicom::CodecRowType<void parenthesisedType>::Type
