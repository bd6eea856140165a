#pragma once

// Answers of the table engine: zero is success, small positive values report where a move or a
// seek ended, negative values are failures.
namespace xbase {

constexpr int kSuccess = 0;
constexpr int kBof = 1;     // a skip went before the first record
constexpr int kAfter = 2;   // seek: no exact match, positioned on the next greater key
constexpr int kEof = 3;     // seek or skip: positioned past the last record
constexpr int kNoEntry = 5; // seek: the selected tag holds no entry at all
constexpr int kUnique = 20; // append: a unique tag already holds the new record's key

constexpr int kErrorOpen = -60;   // the file is missing or cannot be opened
constexpr int kErrorCreate = -70; // the files cannot be created
constexpr int kErrorRead = -90;   // a read failed or came short
constexpr int kErrorWrite = -100; // a write failed
constexpr int kErrorLock = -110;  // another opener holds the table
constexpr int kErrorData = -200;  // the table or memo file is malformed
constexpr int kErrorField = -210; // bad field table or field value
constexpr int kErrorTag = -220;   // bad tag table or expression, or no such tag
constexpr int kErrorState = -230; // the call does not fit the table's state (no record, closed)

} // namespace xbase
