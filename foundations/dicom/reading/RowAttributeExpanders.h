// The expanders that turn a row's attribute table (foundations/datamodule/dataset/
// RowAttributes.inc) into the reader's get and the writer's put of each attribute. Each line of a
// table becomes one call for this module's dictionary form; the kinds that are read or written by
// hand expand to nothing. The expansions name `adapter`, `row` and `parent` of the function they
// stand in, `Id` for the attribute ids and, on the write side, `PutCheckedText`.
#pragma once

#include "foundations/dicom/dictionary/DicomDictionaryForm.h"

// The dictionary form column: a line of the full form only is left out of the plug-in form, whose
// dictionary has no such attribute.
#define VELOR_IN_FORM_Both(code) code
#if defined(VELOR_DICOM_FULL_FORM)
#define VELOR_IN_FORM_Full(code) code
#else
#define VELOR_IN_FORM_Full(code)
#endif

#define VELOR_READ_ATTRIBUTE(member, form, kind, attribute, timeAttribute)                         \
  VELOR_IN_FORM_##form(VELOR_READ_##kind(member, attribute, timeAttribute))
#define VELOR_READ_Value(member, attribute, timeAttribute)                                         \
  adapter.GetValue(Id::attribute, row.member, parent);
#define VELOR_READ_Text(member, attribute, timeAttribute) VELOR_READ_Value(member, attribute, _)
#define VELOR_READ_ReadOnly(member, attribute, timeAttribute) VELOR_READ_Value(member, attribute, _)
#define VELOR_READ_DateTime(member, attribute, timeAttribute)                                      \
  adapter.GetDateTime(Id::attribute, Id::timeAttribute, row.member, parent);
#define VELOR_READ_DateTimeWriteDate(member, attribute, timeAttribute)                             \
  VELOR_READ_DateTime(member, attribute, timeAttribute)
#define VELOR_READ_Date(member, attribute, timeAttribute)                                          \
  adapter.GetDateTime(Id::attribute, 0, row.member, parent);
#define VELOR_READ_WriteOnly(member, attribute, timeAttribute)
#define VELOR_READ_Own(member, attribute, timeAttribute)
#define VELOR_READ_Local(member, attribute, timeAttribute)

#define VELOR_WRITE_ATTRIBUTE(member, form, kind, attribute, timeAttribute)                        \
  VELOR_IN_FORM_##form(VELOR_WRITE_##kind(member, attribute, timeAttribute))
#define VELOR_WRITE_Value(member, attribute, timeAttribute)                                        \
  adapter.PutValue(Id::attribute, row.member, parent);
#define VELOR_WRITE_WriteOnly(member, attribute, timeAttribute)                                    \
  VELOR_WRITE_Value(member, attribute, _)
#define VELOR_WRITE_Text(member, attribute, timeAttribute)                                         \
  PutCheckedText(adapter, Id::attribute, row.member, parent);
#define VELOR_WRITE_DateTime(member, attribute, timeAttribute)                                     \
  VELOR_WRITE_Value(member, attribute, _) VELOR_WRITE_Value(member, timeAttribute, _)
#define VELOR_WRITE_DateTimeWriteDate(member, attribute, timeAttribute)                            \
  VELOR_WRITE_Value(member, attribute, _)
#define VELOR_WRITE_Date(member, attribute, timeAttribute) VELOR_WRITE_Value(member, attribute, _)
#define VELOR_WRITE_ReadOnly(member, attribute, timeAttribute)
#define VELOR_WRITE_Own(member, attribute, timeAttribute)
#define VELOR_WRITE_Local(member, attribute, timeAttribute)
