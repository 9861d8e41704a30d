#pragma once
// Every field of a record by its name, as the tools show it: the results CSV, the journal's
// columns and replay's reports. An array's elements are named name[1] .. name[4]. Each entry
// also gives where the field lies in the encoded record, so a tool can read it from the
// filebase's own bytes or tell which field two encodings differ in.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace blax {

struct RecordField {
  enum class Kind { kReal6, kByte, kInt16, kChar, kText };
  std::string name;        // "deptSales[2]"
  std::string_view base;   // "deptSales"
  int element = 0;         // 1..4 for an array element, 0 for a single field
  std::size_t offset = 0;  // in the encoded record
  std::size_t width = 0;   // bytes
  Kind kind = Kind::kReal6;
};

// In file order.
template <class Record>
const std::vector<RecordField>& recordFields();

// The names of the record's fields, arrays not expanded (the order forEachField visits).
template <class Record>
std::span<const std::string_view> recordFieldBaseNames();

// A numeric field of an encoded record as a double (exact: every Real6 is a double); a
// character as its code, a text as 0.
double fieldNumber(const RecordField& field, std::span<const std::uint8_t> record);
// A character field's character, a text field's text, a number as the shortest decimal that
// reads back to the same double.
std::string fieldText(const RecordField& field, std::span<const std::uint8_t> record);

// The first field whose bytes differ between two encodings of the same record type; nullptr
// when they are equal.
template <class Record>
const RecordField* firstDifferentField(std::span<const std::uint8_t> a,
                                       std::span<const std::uint8_t> b);

}  // namespace blax
