// The layout of the older practice software's patient table: its 15 fields, in the order that
// numbers them, and its three index tags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/xbase/FieldDescriptor.h"

namespace velor::dataadapters {

enum CodebasePatientField : int32_t
{
  PatientFieldNumero = 0, // internal patient number: a letter and 7 digits
  PatientFieldNom,
  PatientFieldPrenom,
  PatientFieldNomKj,
  PatientFieldPrenomKj,
  PatientFieldDate,
  PatientFieldSecu,
  PatientFieldRue,
  PatientFieldCode,
  PatientFieldVille,
  PatientFieldTel1,
  PatientFieldTel2,
  PatientFieldInfo,
  PatientFieldPhoto,
  PatientFieldExtnum,
  PatientFieldCount
};

// The field's name ("" outside 0 to 14), type letter (' ' outside) and width (0 outside).
const char* PatientFieldName(int32_t field);
char PatientFieldType(int32_t field);
int32_t PatientFieldWidth(int32_t field);

// The tags: external number (unique), family and given name, internal number (unique, only the
// numbers whose second character is a digit).
constexpr const char* kTagExternalNumber = "CRITERE_EX";
constexpr const char* kTagName = "CRITERE_NO";
constexpr const char* kTagInternalNumber = "CRITERE_NU";

std::vector<xbase::FieldDescriptor> PatientFieldTable();
std::vector<xbase::TagDescriptor> PatientTagTable();

// The text filled with spaces up to the width (longer texts stay as they are).
std::string PadToWidth(const std::string& text, int32_t width);

} // namespace velor::dataadapters
