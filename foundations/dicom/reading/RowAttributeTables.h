// Every row class's attribute table (foundations/datamodule/dataset/RowAttributes.inc and
// foundations/datamodule/blocks/BlockAttributes.inc) as one call per line, for this module's
// dictionary form: RowTable<Row>::ForEach(row, visit) calls visit(kind, member, attribute,
// timeAttribute) for each line that the reader or the writer treats plainly. The kinds read and
// written by hand (Own, Local) give no call, nor does a line of the full form only in the plug-in
// form, whose dictionary has no such attribute. The reader and the writer each run one template
// over these.
#pragma once

#include <cstdint>

#include "foundations/datamodule/blocks/BlockAttributes.inc"
#include "foundations/datamodule/blocks/DicomFileMetaInformationDataType.h"
#include "foundations/datamodule/blocks/ImagePixelDataType.h"
#include "foundations/datamodule/blocks/XRay3DCraniofacialAcquisitionDataType.h"
#include "foundations/datamodule/blocks/XRay3DReconstructionDataType.h"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PresentationStateDataRow.h"
#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"
#include "foundations/datamodule/dataset/ScImageDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

// Inside the form's own namespace: the tables differ between the forms.
namespace velor::dicom::tables {
inline namespace VELOR_DICOM_FORM {

// The kinds of the lines that the reader or the writer treat plainly (see RowAttributes.inc).
namespace attributekind {
struct Value
{
};
struct Text
{
};
struct DateTime
{
};
struct DateTimeWriteDate
{
};
struct Date
{
};
struct ReadOnly
{
};
struct WriteOnly
{
};
} // namespace attributekind

// The table of a row class; defined below for every class that has one.
template <typename Row>
struct RowTable;

namespace Id = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::AttributeId;

// The dictionary form column.
#define VELOR_IN_FORM_Both(code) code
#if defined(VELOR_DICOM_FULL_FORM)
#define VELOR_IN_FORM_Full(code) code
#else
#define VELOR_IN_FORM_Full(code)
#endif

// One line of a table: the call for its kind, or nothing.
#define VELOR_TABLE_LINE(member, form, kind, attribute, timeAttribute)                             \
  VELOR_IN_FORM_##form(VELOR_TABLE_LINE_##kind(member, kind, attribute, timeAttribute))
#define VELOR_TABLE_CALL(member, k, attribute, timeAttribute)                                      \
  visit(attributekind::k{}, row.member, Id::attribute, timeAttribute);
#define VELOR_TABLE_LINE_Value(member, kind, attribute, time)                                      \
  VELOR_TABLE_CALL(member, kind, attribute, 0)
#define VELOR_TABLE_LINE_Text(member, kind, attribute, time)                                       \
  VELOR_TABLE_CALL(member, kind, attribute, 0)
#define VELOR_TABLE_LINE_ReadOnly(member, kind, attribute, time)                                   \
  VELOR_TABLE_CALL(member, kind, attribute, 0)
#define VELOR_TABLE_LINE_WriteOnly(member, kind, attribute, time)                                  \
  VELOR_TABLE_CALL(member, kind, attribute, 0)
#define VELOR_TABLE_LINE_Date(member, kind, attribute, time)                                       \
  VELOR_TABLE_CALL(member, kind, attribute, 0)
#define VELOR_TABLE_LINE_DateTime(member, kind, attribute, time)                                   \
  VELOR_TABLE_CALL(member, kind, attribute, Id::time)
#define VELOR_TABLE_LINE_DateTimeWriteDate(member, kind, attribute, time)                          \
  VELOR_TABLE_CALL(member, kind, attribute, Id::time)
#define VELOR_TABLE_LINE_Own(member, kind, attribute, time)
#define VELOR_TABLE_LINE_Local(member, kind, attribute, time)

// Each row class with its table.
#define VELOR_ROW_TABLES(X)                                                                        \
  X(VemraDental::DataModule::ImagePixelDataType, VELOR_IMAGE_PIXEL_ATTRIBUTES)                     \
  X(VemraDental::DataModule::DicomFileMetaInformationDataType, VELOR_FILE_META_ATTRIBUTES)         \
  X(VemraDental::DataModule::PatientDataRow, VELOR_PATIENT_ROW_ATTRIBUTES)                         \
  X(VemraDental::DataModule::StudyDataRow, VELOR_STUDY_ROW_ATTRIBUTES)                             \
  X(VemraDental::DataModule::SeriesDataRow, VELOR_SERIES_ROW_ATTRIBUTES)                           \
  X(VemraDental::DataModule::DxSeriesDataRow, VELOR_DX_SERIES_ROW_ATTRIBUTES)                      \
  X(VemraDental::DataModule::CtSeriesDataRow, VELOR_CT_SERIES_ROW_ATTRIBUTES)                      \
  X(VemraDental::DataModule::XRay3DCraniofacialSeriesDataRow, VELOR_XRAY3D_SERIES_ROW_ATTRIBUTES)  \
  X(VemraDental::DataModule::CrSeriesDataRow, VELOR_CR_SERIES_ROW_ATTRIBUTES)                      \
  X(VemraDental::DataModule::EquipmentDataRow, VELOR_EQUIPMENT_ROW_ATTRIBUTES)                     \
  X(VemraDental::DataModule::DxEquipmentDataRow, VELOR_DX_EQUIPMENT_ROW_ATTRIBUTES)                \
  X(VemraDental::DataModule::ScEquipmentDataRow, VELOR_SC_EQUIPMENT_ROW_ATTRIBUTES)                \
  X(VemraDental::DataModule::InstanceDataRow, VELOR_INSTANCE_ROW_ATTRIBUTES)                       \
  X(VemraDental::DataModule::ImageDataRow, VELOR_IMAGE_ROW_ATTRIBUTES)                             \
  X(VemraDental::DataModule::DxImageDataRow, VELOR_DX_IMAGE_ROW_ATTRIBUTES)                        \
  X(VemraDental::DataModule::IoImageDataRow, VELOR_IO_IMAGE_ROW_ATTRIBUTES)                        \
  X(VemraDental::DataModule::CtImageDataRow, VELOR_CT_IMAGE_ROW_ATTRIBUTES)                        \
  X(VemraDental::DataModule::ScImageDataRow, VELOR_SC_IMAGE_ROW_ATTRIBUTES)                        \
  X(VemraDental::DataModule::CrImageDataRow, VELOR_CR_IMAGE_ROW_ATTRIBUTES)                        \
  X(VemraDental::DataModule::XRay3DCraniofacialImageDataRow, VELOR_XRAY3D_IMAGE_ROW_ATTRIBUTES)    \
  X(VemraDental::DataModule::PresentationStateDataRow, VELOR_PRESENTATION_STATE_ROW_ATTRIBUTES)    \
  X(VemraDental::DataModule::XRay3DCraniofacialAcquisitionDataType,                                \
    VELOR_XRAY3D_ACQUISITION_ATTRIBUTES)                                                           \
  X(VemraDental::DataModule::XRay3DReconstructionDataType, VELOR_XRAY3D_RECONSTRUCTION_ATTRIBUTES)

// A row class's table as a specialisation whose ForEach runs every line; the row is the class or
// its const form.
#define VELOR_ROW_TABLE(Row, table)                                                                \
  template <>                                                                                      \
  struct RowTable<Row>                                                                             \
  {                                                                                                \
    template <typename R, typename Visit>                                                          \
    static void ForEach([[maybe_unused]] R& row, [[maybe_unused]] Visit&& visit)                   \
    {                                                                                              \
      table(VELOR_TABLE_LINE)                                                                      \
    }                                                                                              \
  };

VELOR_ROW_TABLES(VELOR_ROW_TABLE)

} // namespace VELOR_DICOM_FORM
} // namespace velor::dicom::tables
