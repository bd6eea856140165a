#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/FieldDescriptor.h"

namespace xbase {

// The compiled key expression and filter of a tag. Keys are field texts joined by "+", each a
// field name or SUBSTR(field, start, length); filters join with .AND. the terms DELETED(),
// .NOT. DELETED() and comparisons (<, <=, >, >=, =, <>, #) between such texts and quoted literals.
class TagExpression
{
public:
  static std::optional<TagExpression> Parse(std::string_view key, std::string_view filter,
                                            const std::vector<FieldDescriptor>& fields);

  // The key of a record (deletion flag byte first, then the fields).
  std::string Key(std::string_view record) const;
  bool Accepts(std::string_view record) const;

  struct Term
  {
    bool literal = false;
    std::string text; // the literal
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  enum class Compare
  {
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
  };
  struct Condition
  {
    enum class Kind
    {
      Deleted,
      NotDeleted,
      Comparison,
    } kind = Kind::NotDeleted;
    std::vector<Term> left;
    Compare compare = Compare::Equal;
    std::vector<Term> right;
  };

private:
  std::vector<Term> key_;
  std::vector<Condition> filter_;
};

} // namespace xbase
