// Reads an element through its codec into a value of the data model: the value type picks the
// codec's reader, and a matrix is read as its list of decimals.
#pragma once

#include "foundations/dicom/codec/DicomDataElementCodec.h"

#include "foundations/datamodule/values/MatrixDataType.h"

namespace velor::dicom::reading {

namespace dm = VemraDental::DataModule;
namespace codec = VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

template <typename T>
void AssignRead(T& value, const codec::DicomDataElementCodec& c)
{
  value = codec::ReadCodecValue<T>(c);
}

template <typename T, uint32_t R, uint32_t C>
void AssignRead(dm::MatrixDataType<T, R, C>& value, const codec::DicomDataElementCodec& c)
{
  value.Assign(
      codec::ReadCodecValue<dm::MultiCodedStringDataType<dm::NumberDataType<double>, unsigned>>(c));
}

} // namespace velor::dicom::reading
