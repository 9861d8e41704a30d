#pragma once
// The decisions a manager enters each period, described once: the members of DecisionRecord
// that a manager sets, in record order (the order of the decision form's rows and of the
// decisions file's columns), each with its kind, and each kind with its range and the places
// it is typed in. The form, its number readers and help pages and the decisions file all
// take the fields from here.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/real6.h"
#include "records/records.h"

namespace blax {

enum class DecisionKind {
  kPercent,  // a percent, one decimal at most
  kMoney,    // dollars, six places
  kCount,    // sale items, one digit
  kStaff,    // a signed change of a staff count
};

struct DecisionRange {
  double low;
  double high;
  int places;    // characters typed and shown, the point included
  int decimals;  // -1: a whole number, held in an integer member
};

constexpr DecisionRange decisionRange(DecisionKind kind) {
  switch (kind) {
    case DecisionKind::kPercent:
      return {0, 99.9, 4, 1};
    case DecisionKind::kMoney:
      return {0, 999999, 6, 0};
    case DecisionKind::kCount:
      return {0, 9, 1, -1};
    case DecisionKind::kStaff:
      return {-99, 999, 3, -1};
  }
  return {0, 0, 0, 0};
}

constexpr bool isWholeDecision(DecisionKind kind) { return decisionRange(kind).decimals < 0; }

// The staff a staff change must leave in its group.
inline constexpr int kFewestStaff = 1;
inline constexpr int kMostStaff = 254;

inline constexpr int kDecisionFieldCount = 18;

struct DecisionField {
  std::string name;       // the record field's name, as recordFields gives it: "marginPercent[1]"
  std::string_view base;  // the member: "marginPercent"
  int element;            // 1..4 for a department's element, 0 for a single member
  DecisionKind kind;
};

// The fields a manager sets, in record order; index 0..17.
std::span<const DecisionField> decisionFields();

// A field's value: `real` for a real kind, `whole` for a whole number.
struct DecisionValue {
  Real6 real;
  int whole = 0;
};
DecisionValue decisionValue(const DecisionRecord& record, int field);
// Sets field `field` (0..17) to the value; a whole number is taken as the member's type.
void setDecisionValue(DecisionRecord& record, int field, const DecisionValue& value);

// A bound as messages and help pages write it: 99.9, 999999, -99.
std::string decisionBoundText(double bound);

}  // namespace blax
