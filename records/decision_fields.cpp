/*
 * Picks out of a DecisionRecord the fields a manager sets and reads or writes them by number. The
 * first use matches the record's field list against a table of member names and kinds, and keeps
 * each match with its index in the full record. The getter and setter turn a decision number into
 * that index, then walk the record's members, counting array elements one by one, until the count
 * meets it. This needs forEachField to visit members in the order recordFields lists them.
 */
#include "records/decision_fields.h"

#include <array>
#include <charconv>
#include <type_traits>
#include <vector>

#include "records/field_names.h"

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {

// The kind of each member a manager sets; the members not named here (the record's number,
// area, store) are not decisions.
constexpr std::array<std::pair<std::string_view, DecisionKind>, 9> kDecisionKinds = {{
    {"marginPercent", DecisionKind::kPercent},
    {"goodsOrdered", DecisionKind::kMoney},
    {"saleItems", DecisionKind::kCount},
    {"advertising", DecisionKind::kMoney},
    {"promotionsPercent", DecisionKind::kPercent},
    {"staffChangeDept2", DecisionKind::kStaff},
    {"staffChangeDepts134", DecisionKind::kStaff},
    {"borrow", DecisionKind::kMoney},
    {"repayLoan", DecisionKind::kMoney},
}};

// A decision field and where it lies among the record's fields (arrays expanded).
struct Entry {
  DecisionField field;
  // Counts the non-decision fields too, so it can be larger than the entry's own place in the
  // list.
  std::size_t recordIndex;
};

const std::vector<Entry>& entries() {
  static const std::vector<Entry> list = [] {
    std::vector<Entry> v;
    const std::vector<RecordField>& all = recordFields<DecisionRecord>();
    for (std::size_t i = 0; i < all.size(); ++i) {
      for (const auto& [base, kind] : kDecisionKinds) {
        // The outer loop runs over the record, so record order decides the result, not the table's
        // order.
        if (all[i].base == base) v.push_back({{all[i].name, all[i].base, all[i].element, kind}, i});
      }
    }
    return v;
  }();
  return list;
}

template <class T>
constexpr bool kIsArray = false;
template <class T, std::size_t N>
constexpr bool kIsArray<OneBased<T, N>> = true;

// Calls `f` with the member (or array element) that is the record's field number `index`.
template <class Record, class F>
void withRecordField(Record& record, std::size_t index, F&& f) {
  std::size_t i = 0;
  // `f` is compiled for every member type, decision or not, so it must accept them all. An index
  // past the last field never calls it.
  std::remove_const_t<Record>::forEachField(record, [&](auto& member) {
    using T = std::remove_cvref_t<decltype(member)>;
    if constexpr (kIsArray<T>) {
      for (std::size_t e = 1; e <= T::size(); ++e, ++i) {
        if (i == index) f(member[e]);
      }
    } else {
      if (i == index) f(member);
      ++i;
    }
  });
}

}  // namespace

std::span<const DecisionField> decisionFields() {
  static const std::vector<DecisionField> fields = [] {
    std::vector<DecisionField> v;
    for (const Entry& e : entries()) v.push_back(e.field);
    return v;
  }();
  return fields;
}

// `field` is not range-checked; it must be a valid index into decisionFields(). The half of the
// value that does not apply keeps its default.
DecisionValue decisionValue(const DecisionRecord& record, int field) {
  DecisionValue value;
  withRecordField(record, entries()[static_cast<std::size_t>(field)].recordIndex,
                  [&](const auto& member) {
                    using T = std::remove_cvref_t<decltype(member)>;
                    if constexpr (std::is_same_v<T, Real6>) {
                      value.real = member;
                    } else {
                      value.whole = member;
                    }
                  });
  return value;
}

void setDecisionValue(DecisionRecord& record, int field, const DecisionValue& value) {
  withRecordField(record, entries()[static_cast<std::size_t>(field)].recordIndex,
                  [&](auto& member) {
                    using T = std::remove_cvref_t<decltype(member)>;
                    if constexpr (std::is_same_v<T, Real6>) {
                      member = value.real;
                    } else {
                      // Narrows without a range check, so the caller must pass a number the member
                      // can hold.
                      member = static_cast<T>(value.whole);
                    }
                  });
}

std::string decisionBoundText(double bound) {
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, bound);
  // to_chars writes the shortest exact form and no terminating zero, so r.ptr marks the end: 99.9
  // gives four characters.
  return std::string(buffer, r.ptr);
}

}  // namespace blax
