/*
 * Runs the select, insert, update and delete of the patient table and guards its rules, such as no
 * second live patient with the same names and birth date. The write commands convert their values
 * to the system code page in place, check them, open the table, find or verify records through the
 * tags and leave the storing to the base class. The select walks the name tag and hands each
 * record, converted to UTF-8, to the record handler. The selected tag and the current record are
 * shared state: several helpers rely on where the call before them left the table.
 */
#include "foundations/dataadapters/xbase/SolvexCodebaseDataCommand.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "foundations/adapterbase/framework/DataAdapterTextConversion.h"
#include "foundations/core/StringUtils.h"
#include "foundations/dataadapters/xbase/CodebaseDataCommandParameter.h"
#include "foundations/dataadapters/xbase/CodebasePatientTable.h"
#include "foundations/dataadapters/xbase/DataCommandCallbackHandler.h"
#include "foundations/dataadapters/xbase/SolvexCodebaseDataConnection.h"
#include "platform/xbase/Field.h"
#include "platform/xbase/Table.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

namespace {
using namespace velor::dataadapters;
using Check = SolvexCodebaseDataCommand::Check;
using Rule = SolvexCodebaseDataCommand::ParameterRule;

const std::string kBlanks = " \t\r\n";

// The codes 27 to 40 and 53 to 65 are not listed here; they belong to single fields and stand in
// the rule tables below. The adapter uses the same field codes when a member's text can't be had.
enum ErrorCode : int32_t
{
  OpenFailed = 13,
  GetFieldInit = 19,
  GetFieldStr = 20,
  VerifyNameSeek = 21,
  VerifyExternalSeek = 22,
  FindNumberSeek = 23,
  RecordNoGroup = 24,
  ExistenceNoRecord = 25,
  ExistenceSeek = 26,
  SetFieldAssign = 18,
  InsertNoGroup = 41,
  PatientExists = 42,
  ExternalExists = 43,
  NumberNotFound = 44,
  ExternalNotFound = 45,
  DeleteNoGroup = 49,
  DeleteBadNumber = 50,
  DeleteNotFound = 51,
  UpdateBadNumber = 52,
  UpdateNoParameter = 66,
  UpdateNoGroup = 67,
  UpdateNotFound = 68,
  OtherPatientExists = 69,
  NoRecordHandler = 70,
};

// Checked in this order, so the first field that fails gives the error. NUMERO has no rule because
// Insert sets it itself.
constexpr std::array<Rule, 14> kInsertRules = {{
    {PatientFieldNom, 27, Check::Required},
    {PatientFieldPrenom, 28, Check::Required},
    {PatientFieldDate, 29, Check::Required},
    {PatientFieldNomKj, 30, Check::EmptyAllowed},
    {PatientFieldPrenomKj, 31, Check::EmptyAllowed},
    {PatientFieldSecu, 32, Check::EmptyAllowed},
    {PatientFieldRue, 33, Check::EmptyAllowed},
    {PatientFieldCode, 34, Check::EmptyAllowed},
    {PatientFieldVille, 35, Check::EmptyAllowed},
    {PatientFieldTel1, 36, Check::EmptyAllowed},
    {PatientFieldTel2, 37, Check::EmptyAllowed},
    {PatientFieldInfo, 38, Check::EmptyAllowed},
    {PatientFieldPhoto, 39, Check::EmptyAllowed},
    {PatientFieldExtnum, 40, Check::EmptyAllowed},
}};

// An update may leave out any field, but a name or birth date that is present must not be blank.
// EXTNUM has no rule, since ExecuteUpdate removes it before the check.
constexpr std::array<Rule, 13> kUpdateRules = {{
    {PatientFieldNom, 53, Check::NonEmptyIfPresent},
    {PatientFieldPrenom, 54, Check::NonEmptyIfPresent},
    {PatientFieldDate, 55, Check::NonEmptyIfPresent},
    {PatientFieldNomKj, 56, Check::EmptyAllowed},
    {PatientFieldPrenomKj, 57, Check::EmptyAllowed},
    {PatientFieldSecu, 58, Check::EmptyAllowed},
    {PatientFieldRue, 59, Check::EmptyAllowed},
    {PatientFieldCode, 60, Check::EmptyAllowed},
    {PatientFieldVille, 61, Check::EmptyAllowed},
    {PatientFieldTel1, 62, Check::EmptyAllowed},
    {PatientFieldTel2, 63, Check::EmptyAllowed},
    {PatientFieldInfo, 64, Check::EmptyAllowed},
    {PatientFieldPhoto, 65, Check::EmptyAllowed},
}};

// Required, so a missing or blank number ends the command before the table is opened.
constexpr Rule kUpdateNumberRule = {PatientFieldNumero, UpdateBadNumber, Check::Required};
constexpr Rule kDeleteNumberRule = {PatientFieldNumero, DeleteBadNumber, Check::Required};

// Seek answers that only say the key is not there.
bool NoMatch(int32_t code)
{
  return code == xbase::kAfter || code == xbase::kEof || code == xbase::kNoEntry;
}

std::string Name(int32_t field)
{
  return PatientFieldName(field);
}

// A field of the current record without its trailing blanks; empty when it can't be read.
std::string FieldText(xbase::Table& table, int32_t field)
{
  xbase::Field* f = xbase::Field::Init(table, Name(field));
  const std::optional<std::string> text = f ? f->Text() : std::nullopt;
  return text ? StringTrimRight(*text, kBlanks) : std::string();
}

// A missing group, a missing parameter and an empty value all give empty text, so callers can't
// tell them apart.
std::string ValueOf(const DataCommand::ParameterMap* group, int32_t field)
{
  if (group == nullptr)
    return std::string();
  const auto found = group->find(Name(field));
  return found == group->end() ? std::string() : found->second->GetValue();
}

// The key of the name tag.
std::string NameKey(const std::string& nom, const std::string& prenom)
{
  // The tag's expression is NOM+PRENOM on full-width fields, so both parts need their padding:
  // DUPONT gets 34 blanks to fill 40, JEAN gets 26 to fill 30, and the key has 70 characters.
  // Without it the given name would sit at the wrong place and the seek would miss.
  return PadToWidth(nom, PatientFieldWidth(PatientFieldNom)) +
         PadToWidth(prenom, PatientFieldWidth(PatientFieldPrenom));
}

bool ValueFits(const std::string& value, int32_t field, bool allowEmpty)
{
  const char type = PatientFieldType(field);
  // Memo text has no width limit here, and even an empty one passes whatever allowEmpty says.
  if (type == 'M')
    return true;
  // A date is eight characters or, where allowed, nothing. Only the length is tested, not whether
  // the characters form a date.
  if (type == 'D')
    return value.size() == 8 || (allowEmpty && value.empty());
  if (!allowEmpty && value.empty())
    return false;
  // The width counts bytes in the system code page, so the value must be converted before it comes
  // here.
  return static_cast<int32_t>(value.size()) <= PatientFieldWidth(field);
}

// Sets the connection's access for the length of a command and puts the old one back.
class AccessScope
{
public:
  AccessScope(DataConnection* connection, bool exclusive)
      : connection_(dynamic_cast<SolvexCodebaseDataConnection*>(connection))
  {
    // With a connection of another type the scope does nothing, here and in the destructor.
    if (connection_ == nullptr)
      return;
    saved_ = connection_->GetExclusiveAccess();
    connection_->SetExclusiveAccess(exclusive);
  }
  // Runs on every way out of a command. The scope is the first local of each execute method, so
  // the old access returns only after the table has been closed.
  ~AccessScope()
  {
    if (connection_ != nullptr)
      connection_->SetExclusiveAccess(saved_);
  }
  AccessScope(const AccessScope&) = delete;
  AccessScope& operator=(const AccessScope&) = delete;

private:
  SolvexCodebaseDataConnection* connection_;
  bool saved_ = false;
};

} // namespace

bool SolvexCodebaseDataCommand::CheckParameters(const ParameterMap* group, const Rule* rules,
                                                size_t count)
{
  // The group must not be null; the callers have tested that. A field that is absent fails only
  // when its rule is Required. The value is trimmed just for the judgement, and the parameter
  // keeps its text as it was.
  for (size_t i = 0; i < count; ++i) {
    const Rule& rule = rules[i];
    const auto found = group->find(Name(rule.field));
    if (found == group->end()) {
      if (rule.check != Check::Required)
        continue;
      SetError(rule.error, 0);
      return false;
    }
    const std::string value = StringTrim(found->second->GetValue(), kBlanks);
    if (!ValueFits(value, rule.field, rule.check == Check::EmptyAllowed)) {
      SetError(rule.error, 0);
      return false;
    }
  }
  return true;
}

// The table keeps the system code page: every value is converted before it is judged, sought or
// stored, and a value that has no form there fails the command with its own error.
bool SolvexCodebaseDataCommand::ToSystemCodePage(ParameterMap* group, const Rule* rules,
                                                 size_t count, int32_t otherError)
{
  if (group == nullptr)
    return true;
  for (auto& [name, parameter] : *group) {
    std::string converted;
    if (ConvertUtf8ToSystem(parameter->GetValue(), converted)) {
      // Replaced in place: from here on the group holds code page text, and the later seeks and
      // the storing use it as it is.
      parameter->SetValue(converted);
      continue;
    }
    // A field with a rule reports that rule's code, such as 27 for NOM in an insert; a field
    // without one, such as NUMERO there, reports otherError.
    int32_t error = otherError;
    for (size_t i = 0; i < count; ++i)
      if (Name(rules[i].field) == name)
        error = rules[i].error;
    SetError(error, 0);
    return false;
  }
  return true;
}

bool SolvexCodebaseDataCommand::MatchesSelectKey(const std::string& tagName, const std::string& key)
{
  // The key can be matched only while Select has its table set, because the names are read from
  // the current record.
  if (tagName != kTagName || selectTable_ == nullptr)
    return false;
  const auto nomWidth = static_cast<size_t>(PatientFieldWidth(PatientFieldNom));
  const auto prenomWidth = static_cast<size_t>(PatientFieldWidth(PatientFieldPrenom));
  // Takes the key apart again at the fixed widths, 40 from the left and 30 from the right. Each
  // part is compared as a beginning, without regard to case: "dup" with an empty given name
  // matches DUPONT JEAN and DUPUIS ANNE, since an empty part matches every record.
  const std::string nom = ToLowerCopy(StringTrimRight(StringLeft(key, nomWidth), kBlanks));
  const std::string prenom = ToLowerCopy(StringTrimRight(StringRight(key, prenomWidth), kBlanks));
  return StringStartsWith(ToLowerCopy(FieldText(*selectTable_, PatientFieldNom)), nom) &&
         StringStartsWith(ToLowerCopy(FieldText(*selectTable_, PatientFieldPrenom)), prenom);
}

bool SolvexCodebaseDataCommand::ExecuteSelect(DataConnection* connection)
{
  AccessScope shared(connection, false);
  // Tested before the table is opened; ReadRecord relies on it and uses the handler without a test
  // of its own.
  if (dynamic_cast<DataCommandCallbackHandler*>(GetRecordHandler()) == nullptr) {
    SetError(NoRecordHandler, 0);
    return false;
  }
  CodebaseDataConnection* codebase = CodebaseConnection(connection);
  if (codebase == nullptr)
    return false;
  if (!codebase->Open(true)) {
    GetError().CopyFrom(codebase->GetError());
    return false;
  }
  bool ok = Select(*codebase);
  // The table belongs to the open connection, so the pointer is dropped before Close.
  selectTable_ = nullptr;
  // An error on closing is reported only when the work itself went well; otherwise it would hide
  // the first error. The write commands do the same.
  if (!codebase->Close() && ok) {
    GetError().CopyFrom(codebase->GetError());
    ok = false;
  }
  return ok;
}

bool SolvexCodebaseDataCommand::Select(CodebaseDataConnection& connection)
{
  xbase::Table& table = *connection.GetTable();
  const ParameterMap* conditions = FindConditions(connection.GetTableName());
  const std::string nom = ValueOf(conditions, PatientFieldNom);
  const std::string prenom = ValueOf(conditions, PatientFieldPrenom);
  std::string key;
  if (!nom.empty() || !prenom.empty()) {
    std::string systemNom;
    std::string systemPrenom;
    // A name the code page can't hold belongs to no stored patient.
    if (!ConvertUtf8ToSystem(nom, systemNom) || !ConvertUtf8ToSystem(prenom, systemPrenom))
      return true;
    // Padded after the conversion, because the widths count code page bytes and a letter can take
    // more bytes in UTF-8.
    key = NameKey(systemNom, systemPrenom);
  }
  selectTable_ = &table;
  int32_t code = table.Select(kTagName);
  if (code == xbase::kSuccess)
    code = table.Top();
  if (code == xbase::kEof)
    return true; // an empty table
  if (code != xbase::kSuccess) {
    // A table without its name tag (its tag file lost) must not pass for an empty one.
    SetError(OpenFailed, code);
    return false;
  }
  // Visits the records in name order. Each one is tested in turn instead of being sought, since a
  // name condition may be just the beginning of a name in any case. An empty key takes them all.
  do {
    if ((key.empty() || MatchesSelectKey(kTagName, key)) && !ReadRecord(table))
      return false;
  } while (table.Skip(1) == xbase::kSuccess);
  return true;
}

bool SolvexCodebaseDataCommand::ReadRecord(xbase::Table& table)
{
  // Looked up by the table's alias, so the parameters must be filed under that name. The same
  // group is filled anew for each record.
  ParameterMap* group = FindParameters(table.Alias());
  if (group == nullptr) {
    SetError(RecordNoGroup, 0);
    return false;
  }
  for (auto& [name, parameter] : *group) {
    // Cleared first, so that no value of the record before can remain when this read fails.
    parameter->ClearValue();
    xbase::Field* field = xbase::Field::Init(table, name);
    if (field == nullptr) {
      SetError(GetFieldInit, 0);
      return false;
    }
    const std::optional<std::string> text = field->Text();
    if (!text) {
      SetError(GetFieldStr, xbase::kErrorRead);
      return false;
    }
    // A byte the code page does not define fails the read rather than pass for a name.
    std::string utf8;
    if (!ConvertSystemToUtf8(StringTrimRight(*text, kBlanks), utf8)) {
      SetError(GetFieldStr, 0);
      return false;
    }
    parameter->SetValue(utf8);
  }
  auto* handler = dynamic_cast<DataCommandCallbackHandler*>(GetRecordHandler());
  // A false answer stops the whole select, which then fails without an error being set here.
  return handler->OnRecord(*group);
}

bool SolvexCodebaseDataCommand::ExecuteInsert(DataConnection* connection)
{
  AccessScope exclusive(connection, true);
  CodebaseDataConnection* codebase = CodebaseConnection(connection);
  if (codebase == nullptr)
    return false;
  ParameterMap* group = FindParameters(codebase->GetTableName());
  if (group == nullptr) {
    SetError(InsertNoGroup, 0);
    return false;
  }
  // Conversion comes first, because the rules measure the width of the text as it will be stored.
  // Both steps come before Open, so bad input never touches the table.
  if (!ToSystemCodePage(group, kInsertRules.data(), kInsertRules.size(), SetFieldAssign) ||
      !CheckParameters(group, kInsertRules.data(), kInsertRules.size()))
    return false;
  if (!codebase->Open(false)) {
    GetError().CopyFrom(codebase->GetError());
    return false;
  }
  bool ok = Insert(*codebase);
  if (!codebase->Close() && ok) {
    GetError().CopyFrom(codebase->GetError());
    ok = false;
  }
  return ok;
}

bool SolvexCodebaseDataCommand::Insert(CodebaseDataConnection& connection)
{
  xbase::Table& table = *connection.GetTable();
  const std::string groupName = connection.GetTableName();
  // The group can be used without a test, since ExecuteInsert has already found it. The check runs
  // before a number is worked out, so a refused patient gets none.
  if (!CheckNewPatient(table, *FindParameters(groupName)))
    return false;
  const std::string numero = NewInternalPatientId(table, *FindParameters(groupName));

  // Finds the parameter or adds an empty one. It looks it up again after adding, because
  // AddParameter takes over the object.
  auto fetch = [&](int32_t field) -> DataCommandParameter* {
    if (DataCommandParameter* found = FindParameter(groupName, Name(field)))
      return found;
    AddParameter(std::make_unique<CodebaseDataCommandParameter>(groupName, Name(field), false));
    return FindParameter(groupName, Name(field));
  };
  DataCommandParameter* numeroParameter = fetch(PatientFieldNumero);
  if (numeroParameter == nullptr) {
    SetError(NumberNotFound, 0);
    return false;
  }
  DataCommandParameter* extnumParameter = fetch(PatientFieldExtnum);
  if (extnumParameter == nullptr) {
    SetError(ExternalNotFound, 0);
    return false;
  }
  // Replaces any number the caller filed. The parameters stay in the command, which is how the
  // adapter reads the new numbers afterwards.
  numeroParameter->SetValue(numero);
  if (StringTrim(extnumParameter->GetValue(), kBlanks).empty())
    extnumParameter->SetValue(numero);
  // The class name is needed: a plain call would enter this class's own ExecuteInsert again.
  return CodebaseDataCommand::ExecuteInsert(&connection);
}

bool SolvexCodebaseDataCommand::CheckNewPatient(xbase::Table& table, const ParameterMap& group)
{
  const std::string date = StringTrim(ValueOf(&group, PatientFieldDate), kBlanks);
  const std::string key =
      NameKey(ValueOf(&group, PatientFieldNom), ValueOf(&group, PatientFieldPrenom));
  int32_t code = table.Select(kTagName);
  if (code == xbase::kSuccess)
    code = table.Seek(key);
  // The name tag may hold several patients with equal names, so all of them are walked and the
  // birth date decides. The same names with another date are accepted.
  for (; code == xbase::kSuccess; code = table.SeekNext(key)) {
    if (FieldText(table, PatientFieldDate) == date) {
      SetError(PatientExists, 0);
      return false;
    }
  }
  // The loop also ends on a real table error, which must not pass for "no such patient".
  if (!NoMatch(code)) {
    SetError(VerifyNameSeek, code);
    return false;
  }

  const std::string extnum = ValueOf(&group, PatientFieldExtnum);
  // A blank external number needs no check, because Insert then uses the new internal number for
  // it.
  if (StringTrim(extnum, kBlanks).empty())
    return true;
  code = table.Select(kTagExternalNumber);
  if (code == xbase::kSuccess)
    code = table.Seek(PadToWidth(extnum, PatientFieldWidth(PatientFieldExtnum)));
  if (code == xbase::kSuccess) {
    SetError(ExternalExists, 0);
    return false;
  }
  if (!NoMatch(code)) {
    SetError(VerifyExternalSeek, code);
    return false;
  }
  return true;
}

// The letter is the family name's first letter (a random one when the name starts otherwise);
// the number follows the highest one of that letter. After 9999999 the number stays there: the
// unique tag on the internal numbers then refuses the record, so no number is ever given twice.
std::string SolvexCodebaseDataCommand::NewInternalPatientId(xbase::Table& table,
                                                            const ParameterMap& group)
{
  constexpr int32_t kLastNumber = 9999999;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  const std::string nom = ValueOf(&group, PatientFieldNom);
  const auto first = static_cast<unsigned char>(nom.empty() ? '\0' : nom[0]);
  // Letters outside A to Z, accented ones included, keep this random letter; a first letter d
  // becomes D.
  char letter = static_cast<char>('A' + std::rand() % 26);
  if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))
    letter = static_cast<char>(first >= 'a' ? first - 'a' + 'A' : first);

  int32_t next = 1;
  if (table.Select(kTagInternalNumber) == xbase::kSuccess) {
    // Aims at the letter's last possible key and steps back one record, to the highest number
    // below it. With D0000041 and E0000003 stored, the seek for D9999999 stops at E0000003, the
    // step back reaches D0000041, and the next number is 42.
    table.Seek(std::string(1, letter) + "9999999");
    table.Skip(-1);
    const std::string last = FieldText(table, PatientFieldNumero);
    // At the start of the table, or on a record with another letter, the letter has no number yet
    // and next stays 1.
    if (!table.Bof() && !last.empty() && last[0] == letter) {
      int32_t value = 0;
      StringToInt(last.substr(1), value);
      next = value < 1 ? 1 : (value >= kLastNumber ? kLastNumber : value + 1);
    }
  }
  return std::string(1, letter) + FormatIntWidth(next, 7, false, false);
}

bool SolvexCodebaseDataCommand::FindPatient(xbase::Table& table, const std::string& numero,
                                            int32_t notFoundError)
{
  // On success the internal number tag stays selected and the patient is the current record; the
  // duplicate check and the base class's update and delete build on that.
  int32_t code = table.Select(kTagInternalNumber);
  if (code == xbase::kSuccess)
    code = table.Seek(PadToWidth(numero, PatientFieldWidth(PatientFieldNumero)));
  if (code == xbase::kSuccess)
    return true;
  // A key that is not there gives the caller's own code without a table code; any other answer is
  // a table error and is passed on with its code.
  SetError(NoMatch(code) ? notFoundError : FindNumberSeek, NoMatch(code) ? 0 : code);
  return false;
}

bool SolvexCodebaseDataCommand::ExecuteUpdate(DataConnection* connection)
{
  AccessScope exclusive(connection, true);
  CodebaseDataConnection* codebase = CodebaseConnection(connection);
  if (codebase == nullptr)
    return false;
  const std::string groupName = codebase->GetTableName();
  ParameterMap* conditions = FindConditions(groupName);
  if (conditions == nullptr) {
    SetError(UpdateNoGroup, 0);
    return false;
  }
  // The number is converted and checked before the parameters, so a bad number is reported ahead
  // of any bad value.
  if (!ToSystemCodePage(conditions, &kUpdateNumberRule, 1, UpdateBadNumber) ||
      !CheckParameters(conditions, &kUpdateNumberRule, 1))
    return false;
  ParameterMap* group = FindParameters(groupName);
  if (group == nullptr) {
    SetError(UpdateNoGroup, 0);
    return false;
  }
  // An update never changes the patient's numbers (no rule judges them, so they can go first).
  RemoveParameter(groupName, Name(PatientFieldNumero));
  RemoveParameter(groupName, Name(PatientFieldExtnum));
  if (!ToSystemCodePage(group, kUpdateRules.data(), kUpdateRules.size(), SetFieldAssign) ||
      !CheckParameters(group, kUpdateRules.data(), kUpdateRules.size()))
    return false;
  // Counted after the two removals, because a group that held only the numbers has nothing left to
  // store.
  if (CountParameters(groupName) == 0) {
    SetError(UpdateNoParameter, 0);
    return false;
  }
  const std::string numero = ValueOf(conditions, PatientFieldNumero);
  if (!codebase->Open(false)) {
    GetError().CopyFrom(codebase->GetError());
    return false;
  }
  bool ok = Update(*codebase, numero);
  if (!codebase->Close() && ok) {
    GetError().CopyFrom(codebase->GetError());
    ok = false;
  }
  return ok;
}

bool SolvexCodebaseDataCommand::Update(CodebaseDataConnection& connection,
                                       const std::string& numero)
{
  xbase::Table& table = *connection.GetTable();
  const ParameterMap& group = *FindParameters(connection.GetTableName());
  // The patient is sought twice on purpose. The duplicate check moves the table to the name tag
  // and other records, so without the second seek the base class would update whichever record
  // that check ended on.
  if (!FindPatient(table, numero, UpdateNotFound) || !CheckOtherPatient(table, group, numero) ||
      !FindPatient(table, numero, UpdateNotFound))
    return false;
  return CodebaseDataCommand::ExecuteUpdate(&connection);
}

// No other patient may end up with the same family name, given name and birth date.
bool SolvexCodebaseDataCommand::CheckOtherPatient(xbase::Table& table, const ParameterMap& group,
                                                  const std::string& numero)
{
  const std::string paddedNumero = PadToWidth(numero, PatientFieldWidth(PatientFieldNumero));
  // Selects no tag itself: the seek works because FindPatient has just left the internal number
  // tag selected.
  int32_t code = table.Seek(paddedNumero);
  if (code != xbase::kSuccess) {
    SetError(ExistenceNoRecord, code);
    return false;
  }
  // Fills what the update leaves out from the stored record: when only PRENOM is given, NOM and
  // DATE come from the table. It must run before the name tag is sought, while the patient is
  // still the current record.
  auto valueOrRecord = [&](int32_t field) {
    const std::string value = ValueOf(&group, field);
    return StringTrim(value, kBlanks).empty() ? FieldText(table, field) : value;
  };
  const std::string nom = valueOrRecord(PatientFieldNom);
  const std::string prenom = valueOrRecord(PatientFieldPrenom);
  const std::string date = StringTrim(valueOrRecord(PatientFieldDate), kBlanks);
  const std::string self = StringTrimRight(numero, kBlanks);

  const std::string key = NameKey(nom, prenom);
  code = table.Select(kTagName);
  if (code == xbase::kSuccess)
    code = table.Seek(key);
  for (; code == xbase::kSuccess; code = table.SeekNext(key)) {
    // The patient's own record can match when names and date are unchanged, so it is told apart by
    // its number. Both numbers are compared without trailing blanks.
    if (FieldText(table, PatientFieldDate) == date &&
        FieldText(table, PatientFieldNumero) != self) {
      SetError(OtherPatientExists, 0);
      return false;
    }
  }
  if (!NoMatch(code)) {
    SetError(ExistenceSeek, code);
    return false;
  }
  return true;
}

bool SolvexCodebaseDataCommand::ExecuteDelete(DataConnection* connection)
{
  AccessScope exclusive(connection, true);
  CodebaseDataConnection* codebase = CodebaseConnection(connection);
  if (codebase == nullptr)
    return false;
  ParameterMap* conditions = FindConditions(codebase->GetTableName());
  if (conditions == nullptr) {
    SetError(DeleteNoGroup, 0);
    return false;
  }
  if (!ToSystemCodePage(conditions, &kDeleteNumberRule, 1, DeleteBadNumber) ||
      !CheckParameters(conditions, &kDeleteNumberRule, 1))
    return false;
  const std::string numero = ValueOf(conditions, PatientFieldNumero);
  if (!codebase->Open(false)) {
    GetError().CopyFrom(codebase->GetError());
    return false;
  }
  // The delete acts on the record FindPatient has made current, so it runs only when the number
  // was found.
  bool ok = FindPatient(*codebase->GetTable(), numero, DeleteNotFound) &&
            CodebaseDataCommand::ExecuteDelete(codebase);
  if (!codebase->Close() && ok) {
    GetError().CopyFrom(codebase->GetError());
    ok = false;
  }
  return ok;
}

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
