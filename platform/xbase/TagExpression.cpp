/*
 * Compiles the key and filter texts of a tag into lists of terms, then evaluates those lists
 * against raw records. Parse runs a recursive-descent Parser over each text and resolves field
 * names to byte offsets, so that Key and Accepts only copy and compare bytes of the record. Both
 * go through Text, which joins the terms; Holds uses it for the two sides of a comparison. The
 * record must begin with the deletion flag byte, which Holds reads at index 0 and the field
 * offsets have to count.
 */
#include "platform/xbase/TagExpression.h"

#include <cctype>

namespace xbase {
namespace {

// Limits the terms of one joined text and, separately, the conditions of one filter.
constexpr size_t kMaxTerms = 64;

// The casts to unsigned char matter because toupper is undefined for negative char values, such as
// accented letters.
bool SameLetters(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A cursor over one text. Accept moves past spaces even when it fails; the other steps may stop
// halfway, so their callers give up instead of trying another reading. The text and the field list
// are only referenced and must outlive the parser.
class Parser
{
public:
  Parser(std::string_view text, const std::vector<FieldDescriptor>& fields)
      : text_(text), fields_(fields)
  {
  }

  bool AtEnd()
  {
    SkipSpaces();
    return pos_ >= text_.size();
  }

  // Consumes a keyword (case-insensitive) when it comes next.
  bool Accept(std::string_view word)
  {
    SkipSpaces();
    // pos_ stays at or below the text's size, so the subtraction cannot wrap.
    if (text_.size() - pos_ < word.size() || !SameLetters(text_.substr(pos_, word.size()), word))
      return false;
    pos_ += word.size();
    return true;
  }

  // Each "+" must be followed by another term, so "NOM+" fails when OneTerm finds no name there.
  bool Value(std::vector<TagExpression::Term>& terms)
  {
    do {
      if (terms.size() >= kMaxTerms)
        return false;
      TagExpression::Term term;
      if (!OneTerm(term))
        return false;
      terms.push_back(std::move(term));
    } while (Accept("+"));
    return true;
  }

  bool Condition(TagExpression::Condition& condition)
  {
    using Kind = TagExpression::Condition::Kind;
    if (Accept(".NOT.")) {
      if (!Accept("DELETED") || !Accept("(") || !Accept(")"))
        return false;
      condition.kind = Kind::NotDeleted;
      return true;
    }
    if (Accept("DELETED")) {
      if (!Accept("(") || !Accept(")"))
        return false;
      condition.kind = Kind::Deleted;
      return true;
    }
    condition.kind = Kind::Comparison;
    if (!Value(condition.left))
      return false;
    using Compare = TagExpression::Compare;
    // The two-character operators are tried first: Accept("<") would also match the start of "<="
    // or "<>" and leave the rest to spoil the right side.
    if (Accept("<="))
      condition.compare = Compare::LessEqual;
    else if (Accept(">="))
      condition.compare = Compare::GreaterEqual;
    else if (Accept("<>") || Accept("#"))
      condition.compare = Compare::NotEqual;
    else if (Accept("<"))
      condition.compare = Compare::Less;
    else if (Accept(">"))
      condition.compare = Compare::Greater;
    else if (Accept("="))
      condition.compare = Compare::Equal;
    else
      return false;
    return Value(condition.right);
  }

private:
  void SkipSpaces()
  {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
      ++pos_;
  }

  std::string Identifier()
  {
    SkipSpaces();
    size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
      ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  // Takes at most six digits, so the value stays within 999999 and cannot overflow. A seventh
  // digit remains in the text and fails the caller's check for "," or ")".
  bool Number(uint32_t& value)
  {
    SkipSpaces();
    size_t start = pos_;
    value = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) &&
           pos_ - start < 6)
      value = value * 10 + static_cast<uint32_t>(text_[pos_++] - '0');
    return pos_ > start;
  }

  const FieldDescriptor* Field(std::string_view name) const
  {
    for (const FieldDescriptor& field : fields_)
      if (SameLetters(field.name, name))
        return &field;
    return nullptr;
  }

  bool OneTerm(TagExpression::Term& term)
  {
    SkipSpaces();
    if (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '"')) {
      char quote = text_[pos_++];
      // There is no escape character: the literal ends at the next quote of the same kind, and the
      // other kind may appear inside it.
      size_t end = text_.find(quote, pos_);
      if (end == std::string_view::npos)
        return false;
      term.literal = true;
      term.text = std::string(text_.substr(pos_, end - pos_));
      pos_ = end + 1;
      return true;
    }
    if (Accept("SUBSTR")) {
      uint32_t start = 0;
      uint32_t length = 0;
      if (!Accept("("))
        return false;
      const FieldDescriptor* field = Field(Identifier());
      if (field == nullptr || field->type == 'M' || !Accept(",") || !Number(start) ||
          !Accept(",") || !Number(length) || !Accept(")"))
        return false;
      // start is checked against the width first, so the subtraction cannot wrap. With a width of
      // 8, start 2 allows lengths 1 to 7.
      if (start < 1 || start > field->width || length == 0 || length > field->width - start + 1)
        return false;
      // start counts from 1: SUBSTR(NUMERO,2,1) begins one byte after the field's offset.
      term.offset = field->offset + start - 1;
      term.length = length;
      return true;
    }
    const FieldDescriptor* field = Field(Identifier());
    // A memo field is refused because the record holds only its block number, not its text.
    if (field == nullptr || field->type == 'M')
      return false;
    term.offset = field->offset;
    term.length = field->width;
    return true;
  }

  std::string_view text_;
  const std::vector<FieldDescriptor>& fields_;
  size_t pos_ = 0;
};

// Nothing is trimmed, so fields keep their padding and keys of one tag line up column by column. A
// field term reaching past the record's end adds nothing.
std::string Text(const std::vector<TagExpression::Term>& terms, std::string_view record)
{
  std::string text;
  for (const TagExpression::Term& term : terms) {
    if (term.literal)
      text += term.text;
    else if (term.offset + term.length <= record.size())
      text += record.substr(term.offset, term.length);
  }
  return text;
}

bool Holds(const TagExpression::Condition& condition, std::string_view record)
{
  using Kind = TagExpression::Condition::Kind;
  bool deleted = !record.empty() && record[0] == '*';
  if (condition.kind == Kind::Deleted)
    return deleted;
  if (condition.kind == Kind::NotDeleted)
    return !deleted;
  std::string left = Text(condition.left, record);
  std::string right = Text(condition.right, record);
  using Compare = TagExpression::Compare;
  switch (condition.compare) {
  case Compare::Less:
    return left < right;
  case Compare::LessEqual:
    return left <= right;
  case Compare::Greater:
    return left > right;
  case Compare::GreaterEqual:
    return left >= right;
  case Compare::Equal: // texts compare up to the length of the right side, as xBase does
    // "Dupont" = "Dup" holds but "Dup" = "Dupont" does not, and an empty right side equals any
    // left side.
    return left.compare(0, right.size(), right) == 0;
  case Compare::NotEqual:
    return left.compare(0, right.size(), right) != 0;
  }
  return false;
}

} // namespace

std::optional<TagExpression> TagExpression::Parse(std::string_view key, std::string_view filter,
                                                  const std::vector<FieldDescriptor>& fields)
{
  TagExpression expression;
  Parser keyParser(key, fields);
  // Text left over after a valid key is an error, as in "NOM PRENOM" without the plus.
  if (!keyParser.Value(expression.key_) || !keyParser.AtEnd())
    return std::nullopt;
  Parser filterParser(filter, fields);
  // A blank filter is valid and leaves no conditions, so Accepts takes every record; a blank key
  // has already failed above.
  if (filterParser.AtEnd())
    return expression;
  do {
    if (expression.filter_.size() >= kMaxTerms)
      return std::nullopt;
    Condition condition;
    if (!filterParser.Condition(condition))
      return std::nullopt;
    expression.filter_.push_back(std::move(condition));
  } while (filterParser.Accept(".AND."));
  if (!filterParser.AtEnd())
    return std::nullopt;
  return expression;
}

std::string TagExpression::Key(std::string_view record) const
{
  return Text(key_, record);
}

// Conditions are joined by AND, so the first one that fails decides.
bool TagExpression::Accepts(std::string_view record) const
{
  for (const Condition& condition : filter_)
    if (!Holds(condition, record))
      return false;
  return true;
}

} // namespace xbase
